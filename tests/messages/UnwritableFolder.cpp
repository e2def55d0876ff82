/*
 * Takes the write permission from a folder, finds out by creating a file whether that worked, and
 * sets the immutable flag only if it did not. The destructor undoes this, so the object's scope
 * bounds the effect.
 */
#include "UnwritableFolder.h"

#include "FileFlags.h"

#include <QFile>
#include <QFileDevice>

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
    // The flag has to go first, since Linux refuses to change the permissions of an immutable
    // folder.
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
    return setFileFlag(m_path, FS_IMMUTABLE_FL, on);
}
