#include "app/PosixFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace PosixFile {

int openNoFollow(const QByteArray &path, int flags, mode_t mode)
{
    return ::open(path.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
}

namespace {

// One read or write call after another until every byte has gone through.
template <typename Call, typename Byte>
bool transferAll(Call call, int fd, Byte *at, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = call(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

bool writeAll(int fd, const void *data, std::size_t size)
{
    return transferAll(::write, fd, static_cast<const char *>(data), size);
}

bool readExactly(int fd, void *into, std::size_t size)
{
    return transferAll(::read, fd, static_cast<char *>(into), size);
}

ReadEnd readToEnd(int fd, QByteArray &bytes, qint64 maxBytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ReadEnd::Failed;
        if (n == 0)
            return ReadEnd::End;
        bytes.append(buffer, n);
        if (maxBytes >= 0 && bytes.size() > maxBytes)
            return ReadEnd::TooLarge;
    }
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace PosixFile
