#pragma once

#include "app/FileIo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class PasswordProtector;

// The forum list with its logins, as kept in posts2.txt: one line per forum,
// address "|" user name "|" protected password, each followed by an empty
// line (CR LF CR LF). An empty list is a zero-byte file.

// One forum as held in memory.
struct ForumLogin {
    QString address;
    // The user name "|" the password, both in clear; split at the first "|"
    // only, so a password may hold "|".
    QString login = QStringLiteral("|");
    // The password field in protected form, written as it is while the
    // password stays the same (whoever changes the password clears it):
    // the field as read from the file, or as the last save protected it.
    // When this user's key could not open the field, it is kept exactly as
    // read (nothing lost) and the password part of login is empty, until a
    // new password is typed for the forum. Empty: protect on the next save.
    QString protectedPassword;
    // The password field the file holds now (never a clear password): what
    // is written again while a new password waits for the key.
    QString writtenPassword;
    // The line as read, written again as it is while the address, user name
    // and password field are still those it holds (so a line of one or two
    // fields, or of more than three, stays as it was). Empty for a forum not
    // read from the file, and for a line with a clear password (its first
    // save seals the password).
    QString record;
    // The line's fields after the third, with the "|" before them: kept when
    // the forum changes, though the program does not use them.
    QString moreFields;

    friend bool operator==(const ForumLogin &, const ForumLogin &) = default;
};

// The login's parts around its first "|" (a login without "|" is all user name).
QString loginUserName(const QString &login);
QString loginPassword(const QString &login);
QString makeLogin(const QString &userName, const QString &password);

// The address as a forum entry: "|" (the file's separator) and line breaks
// are percent-encoded, which a browser reads as the same address.
QString forumAddress(const QString &location);

// posts2.txt in the data folder.
QString loginFilePath();

struct ParsedLogins {
    QList<ForumLogin> forums;
    int unopenedPasswords = 0; // protected fields the key did not open
    TextFileStyle style;       // the file's byte-order mark and line end
};

// Reads lines of the file (line ends removed). Empty lines and lines of one
// space are skipped. A line with one field is a forum with the empty login
// "|", one with two fields that user name with an empty password; fields
// after the third are not used (but kept, see ForumLogin). A password field
// not in the protected form is a clear password.
ParsedLogins parseLoginLines(const QStringList &lines, PasswordProtector &protector);

// Not ok when the file exists but could not be read: it must then not be
// overwritten, or the logins in it would be lost. A missing file reads as an
// empty list.
using LoginFileRead = DataFileRead<ParsedLogins>;
LoginFileRead readLoginFile(const QString &path, PasswordProtector &protector);

// Error numbers of a failed save, shown in the message box.
enum class LoginSaveError {
    None = 0,
    PasswordKey = 70,  // no key to protect the passwords with
    FileAccess = 75,   // the file could not be written
};

// A save of the logins: the file's result. A password that could not be
// protected is a failure of the kind Contents.
struct LoginSaveResult : FileResult {
    LoginSaveResult() = default;
    LoginSaveResult(FileResult file) : FileResult(std::move(file)) {}

    // Passwords that could not be sealed yet because the keyring's key is
    // not at hand (still asked, locked, away): their forums keep the field
    // the file held, and why is in waitingReason.
    int waitingPasswords = 0;
    QString waitingReason;

    // The number the message box shows when it failed.
    LoginSaveError number() const
    {
        if (ok)
            return LoginSaveError::None;
        return failure.kind == FileFailureKind::Contents ? LoginSaveError::PasswordKey : LoginSaveError::FileAccess;
    }
};

// The file's bytes with every password in protected form. Passwords without
// a protectedPassword yet are protected and it is filled in, so the next save
// reuses it (a save runs on every keystroke). A password the key cannot be
// had for yet, while it may still come (the keyring's), waits: its forum's
// writtenPassword is written instead. Fails only when a password cannot be
// protected otherwise; no password is ever written in clear. A forum whose
// line as read still holds it is written as that line; the file keeps the
// style it was read in (style).
LoginSaveResult encodeLoginFile(QList<ForumLogin> &forums, PasswordProtector &protector, QByteArray *bytes,
                                const TextFileStyle &style = {});

// Why the file written with these forums (each password field as it stands:
// the sealed one, or the one the file holds) would be refused at the next
// start (see TextFileLimits); empty when it fits.
QString loginFileLimitProblem(const QList<ForumLogin> &forums, const TextFileStyle &style = {});

// Replaces the file atomically, readable by its owner only (0600). Fills in
// protectedPassword as encodeLoginFile does.
LoginSaveResult writeLoginFile(const QString &path, QList<ForumLogin> &forums, PasswordProtector &protector,
                               const TextFileStyle &style = {});

// "There was an error saving your logins." CR LF CR LF "Error Number " n CR LF error
QString loginSaveErrorText(const LoginSaveResult &result);
