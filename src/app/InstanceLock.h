#pragma once

#include <QLockFile>
#include <QString>

// Only one running copy of the program may use a data folder: two copies
// would each write their own lists over the other's. The lock is a file in
// the data folder, held for as long as the program runs; one left behind by
// a copy that crashed or was killed is taken over.
class InstanceLock
{
public:
    explicit InstanceLock(const QString &dataFolder);

    enum class Result {
        Acquired,      // this copy may go on
        HeldByAnother, // another running copy uses the folder
        Unavailable,   // no lock can be made there (a read-only folder): go on without
    };
    Result tryAcquire();

    static QString lockFileName();
    // What the second copy says before it ends.
    static QString alreadyRunningText(const QString &dataFolder);

private:
    QLockFile m_lock;
};
