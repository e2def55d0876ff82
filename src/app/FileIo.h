#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// Data files are UTF-8 text with CR LF line ends.
inline constexpr char crlf[] = "\r\n";

// What kind of failure a read or a write of a data file met: what a caller
// may do about it.
enum class FileFailureKind {
    None,
    // Nothing at all at the path (not even a link).
    Missing,
    // At the path is no data file of ours (a link, a named pipe, another
    // user's file), or one beyond what Quorvant keeps in it or cannot read
    // exactly (too large, not UTF-8 text): it is left as it is.
    Refused,
    // A step of the system failed (open, read, write, rename, a full disk):
    // the reason is the system's own text.
    System,
    // What was to be written could not be made (a password that could not
    // be protected, a list that would be too large).
    Contents,
};

// Why a data file could not be read or written: the file, the reason (the
// text the user is shown) and the kind.
struct FileFailure {
    // The file's name without its folder; empty when the failure is told by
    // its reason alone.
    QString file;
    QString reason;
    FileFailureKind kind = FileFailureKind::None;

    // "<file>: <reason>", as the messages show it; the reason alone without
    // a file.
    QString text() const { return file.isEmpty() ? reason : file + QStringLiteral(": ") + reason; }

    friend bool operator==(const FileFailure &, const FileFailure &) = default;
};

// How reading or writing a data file ended. Every reader and writer of the
// data files answers with it, so a caller always finds the failure the same
// way: when ok is false, failure says which file, why and what kind.
struct FileResult {
    bool ok = true;
    // A read found nothing at all at the path: the plain readers below call
    // that not ok; the readers of a list take it for an empty list, say ok
    // and keep the kind Missing here, so that a caller can tell "none yet".
    FileFailure failure;

    bool missing() const { return failure.kind == FileFailureKind::Missing; }

    static FileResult failed(FileFailure failure) { return {false, std::move(failure)}; }
};

// What a read gives: how it ended and, when ok, what the file holds.
template <typename T>
struct DataFileRead : FileResult {
    T contents{};
};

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
// When it fails the failure names the file.
FileResult writeFilesAtomically(const QList<FileReplacement> &files, bool privateToUser = false);

// A save of several files at once that a crash (a kill, a power cut) cut
// off between its renames is finished at the next start: such files belong
// together (posts.txt and sizes.txt); one cut off while it replaced their
// ends in place is undone (each file gets its noted old end back). Before its first rename the save
// leaves a note of its new files in the folder of the first one (the save
// journal, written whole and forced to disk) and removes it after the last
// one. This renames what is left of a noted save into place (each new file
// was whole on disk before the note was written), and removes the side files
// that any interrupted save of one of these names left in the folder: new
// versions no note names, second names of old versions. Only regular files
// of this user named as a save names them are touched. Returns the names of
// the files it put into place.
QStringList finishInterruptedSaves(const QString &folder, const QStringList &names);

// Tests only: called at each step of a save of several files (-1 once the
// new versions are written, 0 once the journal is, then after each rename
// with the number done), so that a test can end the process there as a crash
// would. Null: no calls.
void setSaveStepHookForTesting(void (*hook)(int step));

// The same for one file.
FileResult writeFileAtomically(const QString &path, const QByteArray &contents, bool privateToUser = false);

// Adds the bytes at the end of a data file of this user and forces them to
// disk, so a save grows with what it adds, not with the file. When a step
// fails (a full disk shows up here) the file is cut back to its old length:
// it is as it was. Refuses what writeFilesAtomically refuses; a missing file
// is an error (the caller writes it whole instead).
// When it fails the failure names the file.
FileResult appendToFile(const QString &path, const QByteArray &bytes);

// A new end for a data file: everything from offset on is replaced by bytes.
// The file must be expectedSize bytes long (as its last save left it), or
// it is not touched.
struct FileEnd {
    QString path;
    qint64 offset = 0;
    QByteArray bytes;
    qint64 expectedSize = 0;
};

// Replaces the ends of several data files of one folder in place, all of
// them or none, so that a save of files that belong together (posts.txt and
// sizes.txt) costs what changed at their ends, not the files. The old ends
// are first noted in a journal beside them (written whole and forced to
// disk); each file then gets its new end and is forced to disk, and the
// journal is removed. When a step fails (a full disk) every file gets its
// old end back; a crash in between leaves the journal, and
// finishInterruptedSaves puts the old ends back at the next start: the files
// are as they were before the save, never half of it. The save step hook
// (tests) is called once the journal is written (0) and after each file (1,
// 2, ...). Refuses what writeFilesAtomically refuses, a missing file and a
// file of another length than expected.
FileResult replaceFileEndsTogether(const QList<FileEnd> &ends);

// A work file nobody needs to survive a crash: written in place, without
// forcing it to disk, readable and writable by its owner only (0600). The text
// is encoded to UTF-8 piece by piece, so a large text is not copied whole.
// Like the data files, anything but a regular file of this user is refused.
FileResult writeScratchFile(const QString &path, QStringView text);

// Why a data file must not be read or replaced: a symbolic link, anything
// but a regular file, or a file of another user. Empty when the file is
// fine or missing. Never blocks (the path is looked at, not opened).
QString refusedFileReason(const QString &path);

// The same for a file already open (it is looked at with fstat).
QString refusedOpenFileReason(int fd);

// Reads a whole data file without ever blocking or following a link: a named
// pipe, a link or another user's file is refused with the reason. Not ok when
// the file is missing, refused or unreadable, or (when maxBytes is given)
// larger than maxBytes: such a file is refused before a byte is read, and
// one that grows past it while it is read is refused too.
DataFileRead<QByteArray> readRegularFile(const QString &path, qint64 maxBytes = -1);

// Far beyond any list or message a person keeps: a data file that is
// larger, has a longer line or more lines is refused and left as it is,
// rather than read at the cost of minutes and gigabytes (a list of
// 250,000 records, a saved message of 8 MiB, written the program's way,
// still fit).
struct TextFileLimits {
    qint64 maxBytes = qint64(64) << 20;
    qsizetype maxLineBytes = qsizetype(8) << 20;
    qsizetype maxLines = 500'000;
};

// Why text of this size, line length and line count is beyond the limits
// ("it is larger than 64 MiB, ..."); empty when it fits. Lines end as
// splitTextLines ends them. Looks at the bytes only, in one pass.
QString textLimitProblem(QByteArrayView bytes, const TextFileLimits &limits = {});

// What a text file holds besides its lines: a byte-order mark at the start,
// and the line end it writes. A save writes them as the file had them, so
// that what did not change stays byte for byte: a file whose line ends are
// all CR LF, all LF or all lone CR keeps them; one that mixes them, or has
// none, gets CR LF, as the program writes a new file.
struct TextFileStyle {
    bool byteOrderMark = false;
    QByteArray lineEnd = crlf;

    friend bool operator==(const TextFileStyle &, const TextFileStyle &) = default;
};

// The style of a file's bytes.
TextFileStyle textFileStyle(QByteArrayView bytes);

// Reads a whole data file (as readRegularFile) and splits it at CR LF, lone
// CR or lone LF into every line, empty ones included, without line ends; a
// last line without a line end is kept, a byte-order mark at the start is
// dropped (only the first: a second one is the first line's). A file that is
// not valid UTF-8 is not ok, with the reason, so that no save replaces it
// with a lossy reading. A file beyond the limits is not ok either; one larger
// than maxBytes is not even read. style, when given, receives the file's
// style (the default one for a file not read).
DataFileRead<QStringList> readTextFileLines(const QString &path, const TextFileLimits &limits = {},
                                            TextFileStyle *style = nullptr);

// The same for bytes already read (a file's contents).
DataFileRead<QStringList> textFileLines(const QByteArray &bytes, const TextFileLimits &limits = {},
                                        TextFileStyle *style = nullptr);

// Splits text into lines the same way (no trailing empty line for a final
// line end).
QStringList splitTextLines(QStringView text);

// The record lists (posts, sizes, forums) skip empty lines and lines of a
// single space when they are read.
bool isSkippedListLine(const QString &line);

// Writes each record followed by CR LF CR LF, the list files' layout; an
// empty list gives an empty file. With the style of the file read, its line
// end instead of CR LF, and its byte-order mark before the first record.
QByteArray encodeRecordList(const QStringList &records, const TextFileStyle &style = {});
