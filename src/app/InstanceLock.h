#pragma once

#include <QString>

// Only one running copy of the program may use a data folder: two copies
// would each write their own lists over the other's. The lock is a file in
// the data folder that the running copy holds locked (flock) for as long as
// it runs. The system lets go of it when the process ends however it ends,
// so a lock file that no process holds is taken over whatever it contains
// (left empty by a crash right after it was made, say). The file is opened
// without following a link and without ever blocking; anything at its name
// that is not a regular file of this user is refused and left alone.
class InstanceLock
{
public:
    explicit InstanceLock(const QString &dataFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    enum class Result {
        Acquired,      // this copy may go on
        HeldByAnother, // another running copy uses the folder
        Refused,       // something that is no lock file of ours is at its name
        Unavailable,   // no lock can be made there (a read-only folder): go on without
    };
    Result tryAcquire();
    // Why the last tryAcquire refused the file or could not make one.
    QString problem() const { return m_problem; }

    static QString lockFileName();
    // What the second copy says before it ends.
    static QString alreadyRunningText(const QString &dataFolder);
    // What a copy says that found no usable lock file, before it ends.
    static QString refusedText(const QString &dataFolder, const QString &reason);

private:
    QString m_path;
    QString m_problem;
    int m_fd = -1;
};
