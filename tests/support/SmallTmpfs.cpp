/*
 * Mounts a size-limited tmpfs over a temporary folder and can use up its space, so that writes
 * there fail with ENOSPC. When the mount is not possible, the constructor records a reason for
 * skipping instead of failing.
 */
#include "SmallTmpfs.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
const char fillerName[] = "/.filler";
}

SmallTmpfs::SmallTmpfs(int kibibytes)
{
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("mounting a small tmpfs needs root; run the tests as root to cover a full disk");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_skipReason = QStringLiteral("a tmpfs could not be mounted here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallTmpfs::~SmallTmpfs()
{
    // Detaching works even while a file there is still open. It runs before m_folder is destroyed,
    // so the folder is no longer a mount point when it is removed.
    if (m_mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

bool SmallTmpfs::fill()
{
    const int fd = ::open(QFile::encodeName(path() + QLatin1String(fillerName)).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray page(4096, 'f');
    int error = 0;
    // The bound of 1 << 20 pages (4 GiB) ends the loop even if the disk never fills.
    for (int i = 0; i < 1 << 20 && error == 0; ++i) {
        if (::write(fd, page.constData(), size_t(page.size())) < 0)
            error = errno;
    }
    // The last page may have taken part of a block: top it up byte by byte.
    while (error == ENOSPC && ::write(fd, "f", 1) == 1) {
    }
    ::close(fd);
    return error == ENOSPC;
}

void SmallTmpfs::unfill()
{
    ::unlink(QFile::encodeName(path() + QLatin1String(fillerName)).constData());
}
