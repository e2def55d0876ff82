#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

// Data files are UTF-8 text with CR LF line ends.
inline constexpr char crlf[] = "\r\n";

// Replaces the file as a whole or not at all (QSaveFile): a failure half-way
// leaves the old file untouched. When privateToUser is set the file is
// created readable and writable by its owner only (0600).
// Returns an empty string on success, otherwise the reason.
QString writeFileAtomically(const QString &path, const QByteArray &contents, bool privateToUser = false);

// A work file nobody needs to survive a crash: written in place, without
// forcing it to disk, readable and writable by its owner only (0600). The text
// is encoded to UTF-8 piece by piece, so a large text is not copied whole.
// Returns an empty string on success, otherwise the reason.
QString writeScratchFile(const QString &path, QStringView text);

struct TextFileLines {
    bool ok = false;       // false: the file is missing or could not be read
    QString error;         // why, when not ok
    QStringList lines;     // every line, empty ones included, without line ends
};

// Reads a whole data file and splits it at CR LF, lone CR or lone LF. Invalid
// UTF-8 is replaced, never fatal; a last line without a line end is kept.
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
