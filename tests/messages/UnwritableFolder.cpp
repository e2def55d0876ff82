#include "UnwritableFolder.h"

#include <QFile>
#include <QFileDevice>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
const QFileDevice::Permissions readOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
const QFileDevice::Permissions writableFolder = readOnlyFolder | QFileDevice::WriteOwner;
} // namespace

UnwritableFolder::UnwritableFolder(const QString &path)
    : m_path(path)
{
    QFile::setPermissions(m_path, readOnlyFolder);
    if (probeWritable())
        m_immutable = setImmutable(true);
    m_unwritable = !probeWritable();
}

UnwritableFolder::~UnwritableFolder()
{
    if (m_immutable)
        setImmutable(false);
    QFile::setPermissions(m_path, writableFolder);
}

bool UnwritableFolder::probeWritable() const
{
    QFile probe(m_path + QStringLiteral("/.write-probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

bool UnwritableFolder::setImmutable(bool on)
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
