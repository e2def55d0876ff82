#include "app/InstanceLock.h"

InstanceLock::InstanceLock(const QString &dataFolder)
    : m_lock(dataFolder + QLatin1Char('/') + lockFileName())
{
    // The program runs for days: the lock never goes stale by age, only when
    // the process that made it is gone.
    m_lock.setStaleLockTime(0);
}

InstanceLock::Result InstanceLock::tryAcquire()
{
    if (m_lock.tryLock(0))
        return Result::Acquired;
    return m_lock.error() == QLockFile::LockFailedError ? Result::HeldByAnother : Result::Unavailable;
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
