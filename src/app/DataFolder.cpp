#include "app/DataFolder.h"

#include "app/DataFiles.h"
#include "app/ProductInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString &testingFolder()
{
    static QString folder;
    return folder;
}

bool folderIsWritable(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

// The first name in the folder matching the component: wildcards expanded,
// letter case ignored, hidden files and folders left out, so that data files
// copied from a case-insensitive disk (POSTS.TXT) are still found.
QString firstMatchingName(const QString &folder, const QString &component)
{
    if (component.isEmpty())
        return {};
    QString pattern = component;
    // QDir also treats "[" as a wildcard; here it is an ordinary character.
    pattern.replace(QLatin1Char('['), QLatin1String("[[]"));
    const QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    if (!dir.exists())
        return {};
    const QStringList names = dir.entryList({pattern}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    return names.isEmpty() ? QString() : names.constFirst();
}

} // namespace

bool isInstalledProgramFolder(const QString &programFolder)
{
    // Symbolic links resolved, so /bin (a link on merged-/usr systems) and a
    // prefix reached through a link are recognised.
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    const QString folder = canonical.isEmpty() ? QDir::cleanPath(programFolder) : canonical;
    static const QStringList systemFolders = {
        QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin"), QStringLiteral("/bin"),
        QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"), QStringLiteral("/sbin"),
        QStringLiteral("/usr/games"), QStringLiteral("/usr/local/games"),
    };
    if (systemFolders.contains(folder))
        return true;
    // A build folder's bin has no share/quorvant beside it; an install prefix
    // (/opt/quorvant, ~/.local) does.
    const QDir dir(folder);
    return dir.dirName() == QLatin1String("bin") && QFileInfo(dir.filePath(QStringLiteral("../share/quorvant"))).isDir();
}

QString dataFolderForProgramIn(const QString &programFolder)
{
    if (!isInstalledProgramFolder(programFolder) && folderIsWritable(programFolder))
        return programFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + QString::fromUtf8(ProductInfo::productName);
}

QString dataFolderPath()
{
    if (!testingFolder().isEmpty())
        return testingFolder();
    // Chosen once per run: a program folder that turns read-only later on
    // makes saves fail (and say so) instead of sending them elsewhere.
    static const QString chosen = [] {
        const QString folder = dataFolderForProgramIn(QCoreApplication::applicationDirPath());
        QDir().mkpath(folder);
        return folder;
    }();
    return chosen;
}

QString dataFolderNotice()
{
    if (!testingFolder().isEmpty())
        return {};
    return dataFolderNoticeFor(QCoreApplication::applicationDirPath(), dataFolderPath());
}

QString dataFolderNoticeFor(const QString &programFolder, const QString &dataFolder)
{
    if (QDir(programFolder) == QDir(dataFolder) || folderIsWritable(programFolder))
        return {};
    QStringList left;
    for (const QString &name : DataFiles::createdAtStartup()) {
        if (name != QLatin1String(DataFiles::htmlTemp) && QFileInfo(programFolder + QLatin1Char('/') + name).isFile())
            left.append(name);
    }
    if (left.isEmpty())
        return {};
    return QStringLiteral("Quorvant cannot write to its own folder %1, so it keeps its data in %2 instead.\r\n\r\n"
                          "The lists shown are the ones kept there. Your files in %1 (%3) are still there, "
                          "unchanged; make that folder writable again to go on using them.")
        .arg(programFolder, dataFolder, left.join(QLatin1String(", ")));
}

void setDataFolderForTesting(const QString &path)
{
    testingFolder() = path;
}

QString dataFilePath(const QString &fileName)
{
    const QString folder = dataFolderPath();
    const QString exact = folder + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(exact))
        return exact;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (name.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + name;
    }
    return exact;
}

QString fileNameOf(const QString &path)
{
    if (path.isEmpty())
        return {};
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

bool fileExists(const QString &path)
{
    const QString name = fileNameOf(path);
    if (name.isEmpty())
        return false;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : path.left(slash);
    const QString reported = firstMatchingName(folder, name);
    return !reported.isEmpty() && reported.toUpper() == name.toUpper();
}
