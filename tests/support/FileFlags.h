#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Sets or clears an inode flag as chattr does (FS_IMMUTABLE_FL: nothing may
// change the file; FS_APPEND_FL: it may only grow, and never be replaced).
// Needs root; false when this user or file system cannot.
inline bool setFileFlag(const QString &path, int flag, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | flag) : (flags & ~flag);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Holds a flag on a file for the lifetime of the object.
class FileFlagGuard
{
public:
    FileFlagGuard(const QString &path, int flag)
        : m_path(path)
        , m_flag(flag)
        , m_set(setFileFlag(path, flag, true))
    {
    }
    ~FileFlagGuard()
    {
        if (m_set)
            setFileFlag(m_path, m_flag, false);
    }
    FileFlagGuard(const FileFlagGuard &) = delete;
    FileFlagGuard &operator=(const FileFlagGuard &) = delete;
    bool isSet() const { return m_set; }

private:
    QString m_path;
    int m_flag;
    bool m_set;
};
