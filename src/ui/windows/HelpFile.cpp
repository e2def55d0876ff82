/*
 * Finds the help text by trying folders in a fixed order and taking the first usable file, and
 * interprets the stored startup flag. The setter for the fallback folders and the search share one
 * process-wide value in a function-local static.
 */
#include "ui/windows/HelpFile.h"

#include "app/DataFolder.h"
#include "ui/windows/InstallPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString helpFileName = QStringLiteral("Help.rtf");

std::optional<QStringList> &fallbackOverride()
{
    static std::optional<QStringList> folders;
    return folders;
}

QStringList fallbackFolders()
{
    if (fallbackOverride())
        return *fallbackOverride();
    QStringList folders;
    folders << QCoreApplication::applicationDirPath();
    // $XDG_DATA_HOME and $XDG_DATA_DIRS, then the prefix the build installs to.
    const QStringList dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &folder : dataFolders)
        folders << QDir(folder).filePath(QStringLiteral("quorvant"));
    folders << QString::fromUtf8(InstallPaths::helpFolder);
    return folders;
}

} // namespace

QString helpFilePath()
{
    const QString inDataFolder = dataFilePath(helpFileName);
    if (fileExists(inDataFolder))
        return inDataFolder;
    const QStringList folders = fallbackFolders();
    for (const QString &folder : folders) {
        // QDir reads an empty path as the current directory, so without this test the working
        // directory would be searched as well.
        if (folder.isEmpty())
            continue;
        const QFileInfo candidate(QDir(folder).filePath(helpFileName));
        if (candidate.isFile() && candidate.isReadable())
            return candidate.absoluteFilePath();
    }
    return {};
}

void setHelpFallbackFoldersForTesting(std::optional<QStringList> folders)
{
    fallbackOverride() = std::move(folders);
}

std::optional<bool> showHelpTicked(const QString &storedValue)
{
    bool ok = false;
    // Empty text and numbers outside the range of int fail here as well, giving nullopt. " 001 "
    // gives true and "2" gives false.
    const int value = storedValue.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value == 1;
}
