#pragma once

#include <QString>

// Before a user name or password is typed into a page, the page says where
// the keyboard focus is; these rules decide whether the login may go there
// without asking, as password managers decide it: only to the forum's own
// origin (scheme, host and port).

// Where the typed text would land, as the page reported it.
struct PasteTarget {
    bool read = false;        // the page answered (an HTML document)
    bool topLevelField = false; // the focus is in a text field of the top-level document
    QString pageUrl;          // the top-level document's address
};

enum class PasteVerdict {
    Type,        // the forum's own origin, or its http address now served over https
    OtherOrigin, // another scheme, host or port: asked
    Unencrypted, // the forum's login is https and the page is not: never typed
    NotInPage,  // the focus is in a frame, or in no text field of the page
    NoForum,    // no forum is selected: nothing to compare with
    Unchecked,  // the page did not answer (no HTML document)
};

// True when the page is at the forum's origin: the same scheme, host (in
// lower-case ASCII form, without a final dot) and port, the scheme's default
// port written or not. A forum saved as http://host is also at
// https://host, the same host and default ports, as browsers carry a login
// over to the site's encrypted address; never the other way.
bool isForumOrigin(const QString &pageAddress, const QString &forumAddress);

// "scheme://host:port" of an address, the port only when it is not the
// scheme's default; the address itself when it has no host.
QString originText(const QString &address);

PasteVerdict judgePasteTarget(const PasteTarget &target, const QString &forumAddress);

// The question asked instead of typing (for Unencrypted, the message that
// nothing is typed), naming the page's host and, for another origin, both
// origins; what is "password" or "user name".
QString pasteQuestion(PasteVerdict verdict, const QString &what, const PasteTarget &target,
                      const QString &forumAddress);
