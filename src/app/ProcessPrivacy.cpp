#include "app/ProcessPrivacy.h"

#include "app/SystemError.h"

#include <cerrno>
#include <cstring>

#include <sys/prctl.h>
#include <sys/resource.h>

bool undumpableInThisBuild()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

QString keepMemoryPrivate()
{
    QString problems;
    // Both limits: a child started later cannot raise them again.
    const rlimit noCore{0, 0};
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0)
        problems += QStringLiteral("core files: ") + systemErrorText(errno);
    if (undumpableInThisBuild() && ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        if (!problems.isEmpty())
            problems += QStringLiteral("; ");
        problems += QStringLiteral("not dumpable: ") + systemErrorText(errno);
    }
    return problems;
}
