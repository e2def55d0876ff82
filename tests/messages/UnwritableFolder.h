#pragma once

#include <QString>

// Makes a folder refuse new files for the lifetime of the object, even for
// root, for whom permission bits mean nothing: the folder is made read-only
// and, when that is not enough, immutable (as chattr +i does). Everything is
// restored on destruction so the temporary folder can be removed.
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const QString &path);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    // False when the folder could not be made unwritable on this system.
    bool isUnwritable() const { return m_unwritable; }

private:
    bool probeWritable() const;
    bool setImmutable(bool on);

    QString m_path;
    bool m_immutable = false;
    bool m_unwritable = false;
};
