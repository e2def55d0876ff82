#include "TestMain.h"

#include "app/DataFolder.h"

#include <QDir>
#include <QTemporaryDir>

namespace {
QTemporaryDir *root = nullptr;
}

void prepareTestEnvironment()
{
    root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/quorvant-test-XXXXXX"));
    const QString base = root->path();
    for (const char *sub : {"config", "data", "cache", "files"})
        QDir().mkpath(base + QLatin1Char('/') + QLatin1String(sub));
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toUtf8());
    qputenv("HOME", base.toUtf8());
    setDataFolderForTesting(base + QStringLiteral("/files"));
    // No test reaches the user's own keyring or desktop: the session bus is
    // one that does not exist, unless the test runs on a private bus of its
    // own (run_on_private_bus.sh).
    if (!qEnvironmentVariableIsSet("QUORVANT_TEST_PRIVATE_BUS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", QString(QStringLiteral("unix:path=") + base + QStringLiteral("/no-session-bus")).toUtf8());
}

QString testRootFolder()
{
    return root ? root->path() : QString();
}

void finishTestEnvironment()
{
    delete root;
    root = nullptr;
}
