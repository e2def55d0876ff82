#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Data files are UTF-8 text with CR LF line ends.
inline constexpr char crlf[] = "\r\n";

// One file to replace and its new contents.
struct FileReplacement {
    QString path;
    QByteArray contents;
};

// Replaces every file as a whole, all of them or none: each new version is
// written to a temporary file beside it and forced to disk (a full disk shows
// up here, not as an empty file later), and only when all of them are whole
// are they renamed over the old ones; a rename that fails puts back the files
// already replaced. The folder is then forced to disk too, so the new names
// survive a power cut. A target that is not a regular file of this user (a
// symbolic link, a named pipe, another user's file) is refused and left alone.
// When privateToUser is set the files are readable and writable by their
// owner only (0600); otherwise a replaced file keeps its permissions.
// Returns an empty string on success, otherwise "<file name>: <reason>".
QString writeFilesAtomically(const QList<FileReplacement> &files, bool privateToUser = false);

// The same for one file.
QString writeFileAtomically(const QString &path, const QByteArray &contents, bool privateToUser = false);

// A work file nobody needs to survive a crash: written in place, without
// forcing it to disk, readable and writable by its owner only (0600). The text
// is encoded to UTF-8 piece by piece, so a large text is not copied whole.
// Like the data files, anything but a regular file of this user is refused.
// Returns an empty string on success, otherwise the reason.
QString writeScratchFile(const QString &path, QStringView text);

// Why a data file must not be read or replaced: a symbolic link, anything
// but a regular file, or a file of another user. Empty when the file is
// fine or missing. Never blocks (the path is looked at, not opened).
QString refusedFileReason(const QString &path);

struct FileBytes {
    bool ok = false;      // false: missing, refused or unreadable
    bool missing = false; // nothing at all at that path (not even a link)
    QString error;        // why, when not ok
    QByteArray bytes;
};

// Reads a whole data file without ever blocking or following a link: a named
// pipe, a link or another user's file is refused with the reason.
FileBytes readRegularFile(const QString &path);

struct TextFileLines {
    bool ok = false;      // false: the file is missing or could not be read
    bool missing = false; // nothing at all at that path
    QString error;        // why, when not ok
    QStringList lines;    // every line, empty ones included, without line ends
};

// Reads a whole data file (as readRegularFile) and splits it at CR LF, lone
// CR or lone LF. Invalid UTF-8 is replaced, never fatal; a last line without
// a line end is kept.
TextFileLines readTextFileLines(const QString &path);

// Splits text into lines the same way (no trailing empty line for a final
// line end).
QStringList splitTextLines(QStringView text);

// The record lists (posts, sizes, forums) skip empty lines and lines of a
// single space when they are read.
bool isSkippedListLine(const QString &line);

// Writes each record followed by CR LF CR LF, the list files' layout; an
// empty list gives an empty file.
QByteArray encodeRecordList(const QStringList &records);
