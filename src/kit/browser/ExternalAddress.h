#pragma once

#include <QString>
#include <QUrl>

// Addresses the browser does not show itself (ssh:, mailto:, a custom
// scheme) are opened, if at all, by another program of the desktop. These
// rules decide which may be offered to the user and what is handed over.

// True for the schemes the browser shows itself: web pages, local files,
// data, blob and its own internal pages, and any scheme registered with the
// engine.
bool browserShowsScheme(const QString &scheme);

enum class ExternalVerdict {
    Ask,   // offered to the user, who decides
    Never, // a local or network file, or a desktop launcher: never handed over
};

// file: and smb: addresses, and anything whose path names a .desktop file
// (which the desktop would run as a program), are never handed over.
ExternalVerdict judgeExternalAddress(const QUrl &address);

// What is handed to the desktop for an address the user agreed to: a mailto:
// address loses its attach and attachment fields, which would have the mail
// program attach a local file (a key, a password file) to the mail.
QUrl addressForDesktop(const QUrl &address);

// The question asked before another program opens an address: it names the
// site of the page that asked, the scheme and the whole address.
QString externalAddressQuestion(const QUrl &pageUrl, const QUrl &address);
