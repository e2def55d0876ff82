#include "app/InstanceLock.h"

#include "app/FileIo.h"
#include "app/PosixFile.h"
#include "app/SystemError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

InstanceLock::InstanceLock(const QString &dataFolder)
    : m_path(dataFolder + QLatin1Char('/') + lockFileName())
{
}

InstanceLock::~InstanceLock()
{
    if (m_fd < 0)
        return;
    // Removed while still held: a copy that opened it meanwhile finds, once
    // it holds it, that the name leads elsewhere and starts over.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

InstanceLock::Result InstanceLock::tryAcquire()
{
    if (m_fd >= 0)
        return Result::Acquired;
    m_problem.clear();
    const QByteArray name = QFile::encodeName(m_path);
    // A copy that ends between this copy's open and its lock removes the
    // file; then the lock held is on a file nobody else finds, and the open
    // is tried again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = PosixFile::openNoFollow(name, O_RDWR | O_CREAT, 0600);
        if (fd < 0) {
            const int error = errno;
            m_problem = refusedFileReason(m_path);
            if (!m_problem.isEmpty())
                return Result::Refused;
            m_problem = systemErrorText(error);
            return Result::Unavailable;
        }
        m_problem = refusedOpenFileReason(fd);
        if (!m_problem.isEmpty()) {
            ::close(fd);
            return Result::Refused;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Result::HeldByAnother;
            m_problem = systemErrorText(error);
            return Result::Unavailable;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) != 0 || ::lstat(name.constData(), &named) != 0 || held.st_dev != named.st_dev
            || held.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        // The process id, for a person looking into the folder; the lock
        // itself is the flock, whatever the file says.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd, 0) == 0)
            (void)!::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
        m_fd = fd;
        return Result::Acquired;
    }
    m_problem = QStringLiteral("it keeps being replaced");
    return Result::Unavailable;
}

QString InstanceLock::lockFileName()
{
    return QStringLiteral(".quorvant.lock");
}

QString InstanceLock::alreadyRunningText(const QString &dataFolder)
{
    return QStringLiteral("Quorvant is already running.\r\n\r\nOnly one Quorvant at a time can use the data folder "
                          "%1; switch to the Quorvant window that is open already.")
        .arg(dataFolder);
}

QString InstanceLock::refusedText(const QString &dataFolder, const QString &reason)
{
    return QStringLiteral("Quorvant cannot make sure that it is the only one using the data folder %1: its lock "
                          "file %2 cannot be used (%3).\r\n\r\nQuorvant leaves it as it is and ends. Remove it, "
                          "then start Quorvant again.")
        .arg(dataFolder, lockFileName(), reason);
}
