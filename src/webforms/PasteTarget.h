#pragma once

#include <QString>

// Before a user name or password is typed into a page, the page says where
// the keyboard focus is; these rules decide whether the login may go there
// without asking, as password managers decide it.

// Where the typed text would land, as the page reported it.
struct PasteTarget {
    bool read = false;        // the page answered (an HTML document)
    bool topLevelField = false; // the focus is in a text field of the top-level document
    QString pageUrl;          // the top-level document's address
};

enum class PasteVerdict {
    Type,       // the forum's own page or a page of the same site
    OtherSite,  // a page of another site
    NotInPage,  // the focus is in a frame, or in no text field of the page
    NoForum,    // no forum is selected: nothing to compare with
    Unchecked,  // the page did not answer (no HTML document)
};

// The part of the host a site registers: the host's last label before its
// public suffix, with that suffix ("forum.example.co.uk" gives
// "example.co.uk"). An IP address, or a host that is itself a public
// suffix, is its own site. Hosts are compared in lower-case ASCII form.
QString registrableDomain(const QString &host);

// True when pageHost is forumHost or another host of the same site.
bool isSameSite(const QString &pageHost, const QString &forumHost);

PasteVerdict judgePasteTarget(const PasteTarget &target, const QString &forumAddress);

// The question asked instead of typing, naming the page's host; what is
// "password" or "user name".
QString pasteQuestion(PasteVerdict verdict, const QString &what, const PasteTarget &target,
                      const QString &forumAddress);
