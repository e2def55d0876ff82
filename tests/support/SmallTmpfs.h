#pragma once

#include <QString>
#include <QTemporaryDir>

// A real, small tmpfs mounted on a fresh temporary folder for the lifetime of
// the object, to run saves against a disk that fills up. Mounting needs root
// (CAP_SYS_ADMIN); elsewhere isMounted() is false and skipReason() says why.
class SmallTmpfs
{
public:
    explicit SmallTmpfs(int kibibytes = 64);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool isMounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_folder.path(); }

    // Writes a filler file until the disk refuses another byte: from then
    // on any new file's first page fails with "No space left on device".
    // Returns false when the disk did not fill as expected.
    bool fill();
    // Frees the space again.
    void unfill();

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_skipReason;
};
