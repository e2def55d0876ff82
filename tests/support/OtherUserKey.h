#pragma once

// A password field protected with a key that is not this user's: what a
// posts2.txt copied from another account holds. The other key lives in the
// test's own folder.

#include "TestMain.h"
#include "webforms/PasswordProtector.h"

#include <QString>

inline QString sealedWithOtherKey(const QString &password)
{
    PasswordProtector other(testRootFolder() + QStringLiteral("/other-user/passwords.key"));
    QString sealed;
    QString error;
    if (!other.protect(password, &sealed, &error))
        qFatal("could not protect with the other key: %s", qPrintable(error));
    return sealed;
}
