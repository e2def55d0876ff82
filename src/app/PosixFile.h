#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <sys/types.h>

// The system calls the data files and the password key are read and written
// with, each loop in one place: a read or write the system interrupted goes
// on, a short one goes on where it stopped, a folder is forced to disk.
// Failures leave errno set, for systemErrorText.
namespace PosixFile {

// Opens without following a link at the path, without blocking (a named pipe
// opens at once), never as the controlling terminal, closed on exec.
int openNoFollow(const QByteArray &path, int flags, mode_t mode = 0);

// Writes all the bytes; false when a step fails (a write that writes
// nothing is EIO).
bool writeAll(int fd, const void *data, std::size_t size);

// Reads exactly size bytes; false when a step fails or the file ends first
// (EIO).
bool readExactly(int fd, void *into, std::size_t size);

// Reads from where the file is to its end, adding to bytes. TooLarge as soon
// as bytes holds more than maxBytes (when maxBytes is not negative).
enum class ReadEnd { End, Failed, TooLarge };
ReadEnd readToEnd(int fd, QByteArray &bytes, qint64 maxBytes = -1);

// Makes the names in a folder durable (a rename, a new file). Some file
// systems refuse fsync on a folder; that is no failure here.
void syncFolder(const QString &folder);

} // namespace PosixFile
