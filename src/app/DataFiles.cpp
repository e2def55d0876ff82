#include "app/DataFiles.h"

#include "app/DataFolder.h"

#include <QFile>

namespace DataFiles {

QStringList createdAtStartup()
{
    return {QString::fromLatin1(htmlTemp), QString::fromLatin1(messages), QString::fromLatin1(posts),
            QString::fromLatin1(forums), QString::fromLatin1(sizes)};
}

QStringList createMissingDataFiles()
{
    QStringList failed;
    for (const QString &name : createdAtStartup()) {
        const QString path = dataFilePath(name);
        if (fileExists(path))
            continue;
        QFile file(path);
        // Appending, as the old program did: a hidden file that the lookup
        // skipped only gains one more empty line, which every reader skips.
        const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write("\r\n") == 2;
        if (!ok)
            failed.append(name);
    }
    return failed;
}

} // namespace DataFiles
