#include "app/DataFiles.h"

#include "app/DataFolder.h"
#include "app/FileIo.h"
#include "app/PosixFile.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace DataFiles {

QStringList createdAtStartup()
{
    return {QString::fromLatin1(htmlTemp), QString::fromLatin1(messages), QString::fromLatin1(posts),
            QString::fromLatin1(forums), QString::fromLatin1(sizes)};
}

QStringList createMissingDataFiles(QList<FileFailure> *refused)
{
    QStringList failed;
    for (const QString &name : createdAtStartup()) {
        const QString path = dataFilePath(name);
        if (fileExists(path))
            continue;
        // A named pipe would block the start for ever, and a link would have
        // its target written to: neither is opened.
        const QString refusal = refusedFileReason(path);
        if (!refusal.isEmpty()) {
            if (refused)
                refused->append({name, refusal, FileFailureKind::Refused});
            continue;
        }
        // Appending rather than truncating: a file that the lookup skipped
        // (another letter case, say) only gains one more empty line, which
        // every reader skips, and keeps what the user had in it.
        const int fd = PosixFile::openNoFollow(QFile::encodeName(path), O_WRONLY | O_CREAT | O_APPEND, 0666);
        bool ok = fd >= 0 && PosixFile::writeAll(fd, crlf, 2);
        if (fd >= 0 && ::close(fd) != 0)
            ok = false;
        if (!ok)
            failed.append(name);
    }
    return failed;
}

} // namespace DataFiles
