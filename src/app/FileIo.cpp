/*
 * Reads and replaces the program's data files so that a crash, a full disk or a foreign file at
 * the name leaves the user's data whole. Whole-file saves write temporaries beside the targets and
 * rename them into place; replacing the ends of files writes in place, after the old ends have
 * been noted in a journal. finishInterruptedSaves works from the same journals after a crash: it
 * undoes a change of ends and completes a set of renames. Reads go through one checked reader,
 * then size limits, strict UTF-8 decoding and line splitting. The status checks and the failure
 * builders are shared by the paths that take a file name.
 */
#include "app/FileIo.h"

#include "app/PosixFile.h"
#include "app/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a file with this status is no data file of ours; empty when it is.
QString refusalFor(const struct stat &info)
{
    // Only a status from lstat can show a link here, since fstat describes the file that was
    // opened. The type tests come before the owner test, so the reason names the more telling fact
    // first.
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("it is a symbolic link, not a regular file");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("it is a named pipe, not a regular file");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("it is a folder, not a regular file");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("it is a socket, not a regular file");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("it is a device, not a regular file");
    // The effective user counts, so a file of another user is refused even when its mode would let
    // this process write it.
    if (info.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    return {};
}

// Gives the largest unit that divides the size exactly, so nothing is rounded: 2097152 is "2 MiB",
// 1572864 is "1536 KiB" and 1500 stays "1500 bytes".
QString sizeText(qint64 bytes)
{
    if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0)
        return QString::number(bytes >> 20) + QStringLiteral(" MiB");
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QString::number(bytes >> 10) + QStringLiteral(" KiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

QString tooLargeReason(qint64 maxBytes)
{
    return QStringLiteral("it is larger than %1, far more than Quorvant keeps in it").arg(sizeText(maxBytes));
}

QString notUtf8Reason()
{
    return QStringLiteral("it is not UTF-8 text (another program or an older version may have written it in an "
                          "encoding such as Windows-1252), and Quorvant does not change what it cannot read exactly");
}

// Keeps only the last component of the path, so messages built from the failure show a file name
// and not a folder.
FileFailure failureOf(const QString &path, const QString &reason, FileFailureKind kind)
{
    return {QFileInfo(path).fileName(), reason, kind};
}

FileResult refused(const QString &path, const QString &refusal)
{
    return FileResult::failed(failureOf(path, refusal + QStringLiteral("; it is left as it is"), FileFailureKind::Refused));
}

FileResult systemFailure(const QString &path, int error)
{
    return FileResult::failed(failureOf(path, systemErrorText(error), FileFailureKind::System));
}

// A name beside target that nothing uses yet: target, the tag, six random
// letters. Such files live for the length of one save.
QByteArray sideName(const QByteArray &target, const char *tag)
{
    // isSideNameOf accepts exactly these 62 characters after the tag. A character added here but
    // not there would leave side files that the clean-up after a crash no longer recognises.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = target + tag;
    // The name is only likely to be unused. Callers create it with O_EXCL or link(), which fail on
    // an existing name, and then ask for another.
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// Null unless a test sets it. In a save of several whole files it gets -1 once the temporaries are
// written, 0 once the journal is in place and 1, 2, ... after each rename; replaceFileEndsTogether
// reports 0 after its journal and then one number per file.
void (*saveStepHook)(int) = nullptr;

void saveStep(int step)
{
    if (saveStepHook)
        saveStepHook(step);
}

constexpr char journalName[] = ".quorvant-save";
// The note of a save that replaces the ends of several files: for each, its
// name, the offset its new end starts at, its inode and the old end's bytes.
constexpr char tailJournalName[] = ".quorvant-tails";

// Puts bytes at an offset of an open file as its new end and forces it to
// disk; true when every step worked.
bool writeTail(int fd, qint64 offset, const QByteArray &bytes)
{
    // Everything from offset on is dropped before the new bytes go in, so a new end shorter than
    // the old one leaves no remains. Between this call and the fsync the file is incomplete, which
    // is why the callers keep the old end in a journal.
    if (::ftruncate(fd, offset) != 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A short write goes on from where it stopped. The descriptor must not be opened with
        // O_APPEND: Linux would then ignore the offset given to pwrite.
        const ssize_t written = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), offset + done);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure too, otherwise the loop could spin for ever.
        if (written <= 0)
            return false;
        done += written;
    }
    return ::fsync(fd) == 0;
}

// Opens a data file of this user for replacing its end; -1 when it is not
// one, or not the noted inode (when inode is not 0).
int openForTail(const QByteArray &path, quint64 inode, struct stat &info)
{
    // Read and write, because replaceFileEndsTogether reads the old end through the same
    // descriptor. O_NONBLOCK keeps the open from waiting on a named pipe, which the check below
    // then turns away.
    const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The checks look at the opened file, not at its name. A file replaced by rename since the
    // note was made has another inode, and the noted old end does not belong to it.
    if (::fstat(fd, &info) != 0 || !refusalFor(info).isEmpty() || (inode != 0 && quint64(info.st_ino) != inode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray journalPathFor(const QByteArray &target)
{
    // "/data/posts.txt" gives "/data/.quorvant-save"; a target without a slash gives a name
    // relative to the current folder.
    const qsizetype slash = target.lastIndexOf('/');
    return (slash < 0 ? QByteArray() : target.left(slash + 1)) + journalName;
}

bool isSideNameOf(const QByteArray &side, const QByteArray &target, const char *tag)
{
    static const QByteArray letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray prefix = target + tag;
    // The whole shape must match, since finishInterruptedSaves renames or deletes what passes: for
    // posts.txt and ".new-", "posts.txt.new-aB3xY9" passes but "posts.txt.new-notes" fails on its
    // length of five.
    if (side.size() != prefix.size() + 6 || !side.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < side.size(); ++i) {
        if (!letters.contains(side.at(i)))
            return false;
    }
    return true;
}

bool isOwnRegularFile(const QByteArray &path)
{
    struct stat info {};
    // lstat rather than stat, so a link to a regular file does not count as one.
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// Writes the journal whole (beside it first, then renamed) and forces it and
// its folder to disk; empty when that worked.
QString writeJournal(const QByteArray &path, const QByteArray &contents)
{
    // A fixed name, so one left by a crash is simply overwritten by the next save or deleted by
    // finishInterruptedSaves. The journal therefore appears under its real name only when
    // complete.
    const QByteArray temporary = path + ".new";
    const int fd = PosixFile::openNoFollow(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return systemErrorText(errno);
    // Forced to disk before the rename; otherwise a crash could leave the journal's name on an
    // empty file. Both callers sync the folder next, which makes the name durable as well.
    bool ok = PosixFile::writeAll(fd, contents.constData(), size_t(contents.size())) && ::fsync(fd) == 0;
    // Saved at once, because close may overwrite errno. An error from close itself counts only
    // when nothing failed earlier.
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.constData(), path.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return systemErrorText(error);
    }
    return {};
}

// One file on its way to replacing its target.
struct PendingFile {
    QString path;
    // The path in the file system's own encoding, as the system calls and the journal use it.
    QByteArray target;
    // Empty when no temporary could be created, which tells removeSideFiles that there is nothing
    // to delete.
    QByteArray temporary;
    QByteArray backup;   // a second name for the old file while others are renamed
    // Taken before the save starts; undoReplacements deletes a new file only when there was none
    // under that name before.
    bool targetExisted = false;
    // Set once the rename worked. The temporary name is gone from then on and must not be
    // unlinked.
    bool replaced = false;
};

// Writes the new contents into a fresh temporary file and forces them to
// disk; every step is checked, so a full disk is an error here.
QString writeTemporary(PendingFile &file, const QByteArray &contents, bool privateToUser)
{
    struct stat old {};
    file.targetExisted = ::lstat(file.target.constData(), &old) == 0;
    int fd = -1;
    // O_EXCL makes sure that no existing file is opened. Only a name already taken is worth
    // another try; an error such as a full disk or a read-only folder ends the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        file.temporary = sideName(file.target, ".new-");
        fd = PosixFile::openNoFollow(file.temporary, O_WRONLY | O_CREAT | O_EXCL, privateToUser ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        // Forgotten so that the clean-up does not unlink a file under this name that the save did
        // not create.
        file.temporary.clear();
        return systemErrorText(error);
    }
    bool ok = true;
    // fchmod is not subject to the umask, so a file of mode 0664 stays 0664 after the save. A new
    // file that is not private keeps what the umask left of 0666.
    if (privateToUser)
        ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    else if (file.targetExisted)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    // The data must be on disk before the rename in writeFilesAtomically; otherwise a crash could
    // leave the target's name on a file without its contents.
    ok = ok && PosixFile::writeAll(fd, contents.constData(), size_t(contents.size())) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    return ok ? QString() : systemErrorText(error);
}

// Makes the renames themselves durable; the files are whole and in place
// either way.
using PosixFile::syncFolder;

void removeSideFiles(const QList<PendingFile> &files)
{
    // Serves both outcomes: after a failure it drops the temporaries not renamed, after a success
    // the backups. A backup that undoReplacements renamed back has been cleared and is passed
    // over.
    for (const PendingFile &file : files) {
        if (!file.temporary.isEmpty() && !file.replaced)
            ::unlink(file.temporary.constData());
        if (!file.backup.isEmpty())
            ::unlink(file.backup.constData());
    }
}

// Puts back the files already renamed into place, so either all targets
// change or none does.
void undoReplacements(QList<PendingFile> &files)
{
    for (PendingFile &file : files) {
        if (!file.replaced)
            continue;
        // Renaming the backup over the target brings the old file itself back, with its inode and
        // mode, and never leaves the name empty in between.
        if (!file.backup.isEmpty()) {
            if (::rename(file.backup.constData(), file.target.constData()) == 0)
                file.backup.clear();
        } else if (!file.targetExisted) {
            ::unlink(file.target.constData());
        }
    }
}

} // namespace

QString refusedFileReason(const QString &path)
{
    struct stat info {};
    // Nothing at the name, or a missing folder on the way to it, is no reason to refuse, as a save
    // may create the file. Other errors are returned as the reason, since the status is then
    // unknown.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QString() : systemErrorText(errno);
    return refusalFor(info);
}

QString refusedOpenFileReason(int fd)
{
    struct stat info {};
    // Judges what the descriptor really refers to, so a file swapped in under the name after an
    // earlier check does not matter.
    if (::fstat(fd, &info) != 0)
        return systemErrorText(errno);
    return refusalFor(info);
}

FileResult writeFilesAtomically(const QList<FileReplacement> &files, bool privateToUser)
{
    // All targets are checked before the first byte is written, so a refusal for the last file
    // leaves the others untouched.
    for (const FileReplacement &file : files) {
        const QString refusal = refusedFileReason(file.path);
        if (!refusal.isEmpty())
            return refused(file.path, refusal);
        // A file made read-only stays as it is, as it would if written in place.
        const QByteArray name = QFile::encodeName(file.path);
        // The rename needs write permission on the folder only, so the file's own mode would not
        // stop it. A missing file passes, which is why F_OK is asked first.
        if (::access(name.constData(), F_OK) == 0 && ::access(name.constData(), W_OK) != 0)
            return systemFailure(file.path, errno);
    }

    QList<PendingFile> pending;
    pending.reserve(files.size());
    for (const FileReplacement &file : files) {
        // Added to the list before it is written, so that removeSideFiles also finds a temporary
        // that was only partly written.
        pending.append({file.path, QFile::encodeName(file.path), {}, {}, false, false});
        const QString error = writeTemporary(pending.last(), file.contents, privateToUser);
        if (!error.isEmpty()) {
            removeSideFiles(pending);
            return FileResult::failed(failureOf(file.path, error, FileFailureKind::System));
        }
    }

    if (pending.size() > 1)
        saveStep(-1);
    // With more than one file, each old one keeps a second name until all are
    // renamed, to be put back if a later rename fails; and a journal names
    // the new versions, so that a start after a crash between the renames
    // puts the rest of them into place.
    QByteArray journal;
    // A single file needs no journal and no backup: its one rename either happens or does not. The
    // journal holds temporary and target in turn, each ended by a NUL, which cannot occur in a
    // path.
    if (pending.size() > 1) {
        QByteArray noted;
        for (const PendingFile &file : std::as_const(pending))
            noted += file.temporary + '\0' + file.target + '\0';
        // The journal lies in the folder of the first target, and finishInterruptedSaves takes
        // only targets in the folder it is given. Files that belong together must therefore share
        // one folder to be completed after a crash.
        journal = journalPathFor(pending.first().target);
        const QString error = writeJournal(journal, noted);
        if (!error.isEmpty()) {
            removeSideFiles(pending);
            return FileResult::failed(failureOf(QFile::decodeName(journal), error, FileFailureKind::System));
        }
        // The journal's name has to be durable before the first rename, or a crash could leave
        // some files new and no note of the rest.
        syncFolder(QFileInfo(pending.first().path).absolutePath());
        saveStep(0);
    }
    if (pending.size() > 1) {
        for (PendingFile &file : pending) {
            if (!file.targetExisted)
                continue;
            for (int attempt = 0; attempt < 100; ++attempt) {
                const QByteArray backup = sideName(file.target, ".old-");
                // A hard link copies no data: the old file lives on under the second name when the
                // rename takes away the first. Any error but a taken name ends the tries and
                // leaves backup empty.
                if (::link(file.target.constData(), backup.constData()) == 0) {
                    file.backup = backup;
                    break;
                }
                if (errno != EEXIST)
                    break;
            }
        }
    }

    int renamed = 0;
    for (PendingFile &file : pending) {
        if (::rename(file.temporary.constData(), file.target.constData()) != 0) {
            // Saved before the undo and the clean-up, whose own calls may change errno.
            const int error = errno;
            undoReplacements(pending);
            removeSideFiles(pending);
            if (!journal.isEmpty())
                ::unlink(journal.constData());
            return systemFailure(file.path, error);
        }
        file.replaced = true;
        if (!journal.isEmpty())
            saveStep(++renamed);
    }
    // The journal goes only after the last rename. If a crash follows before the backups are
    // removed, the next finishInterruptedSaves finds no journal and just sweeps up the ".old-"
    // files.
    if (!journal.isEmpty())
        ::unlink(journal.constData());
    removeSideFiles(pending);

    QSet<QString> folders;
    for (const PendingFile &file : std::as_const(pending))
        folders.insert(QFileInfo(file.path).absolutePath());
    for (const QString &folder : std::as_const(folders))
        syncFolder(folder);
    return {};
}


// Must not run while a save is under way, since it would delete that save's side files. The order
// matters: the sweep at the end removes every leftover ".new-" file of these names, so the
// journalled renames have to come first. Only files put into place by those renames are returned,
// not ends that were undone.
QStringList finishInterruptedSaves(const QString &folder, const QStringList &names)
{
    const QByteArray folderName = QFile::encodeName(folder);
    // A save that replaced the ends of several files and did not end is
    // undone: each noted file of these names, if it is still the one noted,
    // gets its old end back.
    const QByteArray tailJournal = folderName + '/' + tailJournalName;
    // Writing an old end twice gives the same file, and the journal is unlinked only after the
    // loop, so a crash during this repair is made good at the next start.
    if (isOwnRegularFile(tailJournal)) {
        const DataFileRead<QByteArray> noted = readRegularFile(QFile::decodeName(tailJournal), qint64(64) << 20);
        const QByteArray bytes = noted.ok ? noted.contents : QByteArray();
        qsizetype at = 0;
        // Takes the text up to the next NUL and steps past it. False when no NUL is left, which
        // ends the loop below at the end of the journal.
        const auto field = [&bytes, &at](QByteArray &value) {
            const qsizetype end = bytes.indexOf('\0', at);
            if (end < 0)
                return false;
            value = bytes.mid(at, end - at);
            at = end + 1;
            return true;
        };
        QByteArray target, offsetText, inodeText, lengthText;
        // The old end may contain NULs itself, so it is taken by its length: after "/d/posts.txt",
        // "100", "77" and "5" come five raw bytes, and the next record starts right behind them.
        while (field(target) && field(offsetText) && field(inodeText) && field(lengthText)) {
            bool offsetOk = false, inodeOk = false, lengthOk = false;
            const qint64 offset = offsetText.toLongLong(&offsetOk);
            const quint64 inode = inodeText.toULongLong(&inodeOk);
            const qint64 length = lengthText.toLongLong(&lengthOk);
            // Once a number is unreadable or the length runs past the journal's end, the start of
            // the next record is unknown, so the rest is given up.
            if (!offsetOk || !inodeOk || !lengthOk || offset < 0 || length < 0 || length > bytes.size() - at)
                break;
            const QByteArray oldEnd = bytes.mid(at, length);
            at += length;
            // The target must start with the folder exactly as given here and continue with one of
            // the names, so a journal cannot direct a write elsewhere. Skipped records have
            // already been stepped over.
            const bool ours = target.startsWith(QByteArray(folderName + '/'))
                && names.contains(QFile::decodeName(target.mid(folderName.size() + 1)));
            struct stat info {};
            const int fd = ours ? openForTail(target, inode, info) : -1;
            if (fd >= 0) {
                (void)writeTail(fd, offset, oldEnd);
                ::close(fd);
            }
        }
        ::unlink(tailJournal.constData());
        syncFolder(folder);
    }
    ::unlink(QByteArray(tailJournal + ".new").constData());

    const QByteArray journal = folderName + '/' + journalName;
    QStringList finished;
    if (isOwnRegularFile(journal)) {
        const DataFileRead<QByteArray> noted = readRegularFile(QFile::decodeName(journal), 1 << 20);
        const QList<QByteArray> fields = noted.ok ? noted.contents.split('\0') : QList<QByteArray>();
        // Every field ends with a NUL, so the split leaves one empty string at the end. Two files
        // give five fields: the loop takes 0 and 1, then 2 and 3, and stops at 4.
        for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
            const QByteArray &temporary = fields.at(i);
            const QByteArray &target = fields.at(i + 1);
            // Only what a save of these files in this folder can have noted.
            const bool ours = names.contains(QFile::decodeName(target.mid(folderName.size() + 1)))
                && target.startsWith(QByteArray(folderName + '/')) && isSideNameOf(temporary, target, ".new-");
            // A temporary that is gone usually means that its rename was done before the crash;
            // there is nothing left to finish for that file.
            if (!ours || !isOwnRegularFile(temporary))
                continue;
            struct stat old {};
            // A missing target is fine, as the save may have been creating it. Something there
            // that is not this user's regular file is left alone.
            if (::lstat(target.constData(), &old) == 0 && !isOwnRegularFile(target))
                continue;
            if (::rename(temporary.constData(), target.constData()) == 0)
                finished.append(QFileInfo(QFile::decodeName(target)).fileName());
        }
        // The renames are made durable before the journal is unlinked; in the other order a crash
        // could lose both.
        syncFolder(folder);
        ::unlink(journal.constData());
    }
    ::unlink(QByteArray(journal + ".new").constData());

    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QByteArray target = folderName + '/' + QFile::encodeName(name);
        for (const QString &entry : entries) {
            const QByteArray side = folderName + '/' + QFile::encodeName(entry);
            // A ".new-" file still here was not named by a usable journal and may be incomplete;
            // an ".old-" file is a second name from a save that has been completed or given up.
            if ((isSideNameOf(side, target, ".new-") || isSideNameOf(side, target, ".old-")) && isOwnRegularFile(side))
                ::unlink(side.constData());
        }
    }
    syncFolder(folder);
    return finished;
}

void setSaveStepHookForTesting(void (*hook)(int step))
{
    saveStepHook = hook;
}

FileResult writeFileAtomically(const QString &path, const QByteArray &contents, bool privateToUser)
{
    // With one entry the call takes the path without journal and backups.
    return writeFilesAtomically({{path, contents}}, privateToUser);
}

FileResult appendToFile(const QString &path, const QByteArray &bytes)
{
    const QString refusal = refusedFileReason(path);
    if (!refusal.isEmpty())
        return refused(path, refusal);
    // Without O_CREAT, so a missing file is a failure and not a new file holding only the appended
    // part.
    const int fd = PosixFile::openNoFollow(QFile::encodeName(path), O_WRONLY | O_APPEND);
    if (fd < 0)
        return systemFailure(path, errno);
    // What was opened is checked, not only the name looked at before.
    struct stat info {};
    // st_size is also kept as the length to cut the file back to if the write fails.
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return systemFailure(path, error);
    }
    const QString refusedNow = refusalFor(info);
    if (!refusedNow.isEmpty()) {
        ::close(fd);
        return refused(path, refusedNow);
    }
    bool ok = PosixFile::writeAll(fd, bytes.constData(), size_t(bytes.size())) && ::fsync(fd) == 0;
    const int error = errno;
    if (!ok) {
        // A part written before the disk filled goes again.
        (void)!::ftruncate(fd, info.st_size);
        (void)::fsync(fd);
    }
    ::close(fd);
    return ok ? FileResult{} : systemFailure(path, error);
}

// Works in three rounds: open every file and read its old end, write the journal, then replace the
// ends. Nothing is changed until all files have passed, and as with whole-file saves, recovery
// expects them in one folder.
FileResult replaceFileEndsTogether(const QList<FileEnd> &ends)
{
    if (ends.isEmpty())
        return {};
    // The descriptors stay open to the end, so the files written to are the very ones that were
    // checked and noted.
    struct Open {
        int fd = -1;
        QByteArray oldEnd;
    };
    QList<Open> open;
    const auto closeAll = [&open] {
        for (const Open &file : std::as_const(open))
            ::close(file.fd);
    };
    QByteArray noted;
    for (const FileEnd &end : ends) {
        const QString refusal = refusedFileReason(end.path);
        if (!refusal.isEmpty()) {
            closeAll();
            return refused(end.path, refusal);
        }
        // Absolute, because finishInterruptedSaves compares the noted name with the folder's path.
        const QByteArray name = QFile::encodeName(QFileInfo(end.path).absoluteFilePath());
        struct stat info {};
        const int fd = openForTail(name, 0, info);
        if (fd < 0) {
            const int error = errno;
            closeAll();
            // The first check saw only the name. Looking again tells something put there since
            // then from an ordinary system error.
            const QString refusedNow = refusedFileReason(end.path);
            return refusedNow.isEmpty() ? systemFailure(end.path, error) : refused(end.path, refusedNow);
        }
        Open file{fd, {}};
        // The offset is only valid for the file the caller remembers. With offset 100 and expected
        // size 120, a file now 130 bytes long was changed by someone else, and cutting it at 100
        // would lose that change.
        if (end.offset < 0 || end.offset > end.expectedSize || info.st_size != end.expectedSize) {
            // closeAll knows only the files in the list, so this one is added before leaving.
            open.append(file);
            closeAll();
            return FileResult::failed(failureOf(end.path, QStringLiteral("it is not as it was saved"),
                                                FileFailureKind::Contents));
        }
        // For offset 100 in a file of 120 bytes this is 20 bytes. An offset equal to the size
        // gives an empty old end: the call then only appends, and undoing it only truncates.
        file.oldEnd.resize(qsizetype(info.st_size - end.offset));
        qsizetype done = 0;
        while (done < file.oldEnd.size()) {
            const ssize_t got = ::pread(fd, file.oldEnd.data() + done, size_t(file.oldEnd.size() - done),
                                        end.offset + done);
            if (got < 0 && errno == EINTR)
                continue;
            // End of file before the expected length means the file shrank meanwhile; the count
            // below then does not match and the call fails.
            if (got <= 0)
                break;
            done += got;
        }
        open.append(file);
        if (done != file.oldEnd.size()) {
            const int error = errno;
            closeAll();
            return systemFailure(end.path, error);
        }
        noted += name + '\0' + QByteArray::number(end.offset) + '\0' + QByteArray::number(quint64(info.st_ino))
            + '\0' + QByteArray::number(file.oldEnd.size()) + '\0' + file.oldEnd;
    }
    const QString folder = QFileInfo(ends.first().path).absolutePath();
    const QByteArray journal = QFile::encodeName(folder) + '/' + tailJournalName;
    // The old ends must be safely on disk before the first writeTail, which destroys them in the
    // files.
    const QString error = writeJournal(journal, noted);
    if (!error.isEmpty()) {
        closeAll();
        return FileResult::failed(failureOf(QFile::decodeName(journal), error, FileFailureKind::System));
    }
    syncFolder(folder);
    saveStep(0);
    for (qsizetype i = 0; i < ends.size(); ++i) {
        if (!writeTail(open.at(i).fd, ends.at(i).offset, ends.at(i).bytes)) {
            const int failure = errno;
            // This file and the ones before it get their old ends back; a
            // full disk cannot refuse those, they were there.
            for (qsizetype done = 0; done <= i; ++done)
                (void)writeTail(open.at(done).fd, ends.at(done).offset, open.at(done).oldEnd);
            closeAll();
            ::unlink(journal.constData());
            syncFolder(folder);
            return systemFailure(ends.at(i).path, failure);
        }
        saveStep(int(i + 1));
    }
    // Each writeTail has already synced its file, so removing the journal is what completes the
    // save: a crash before that brings all the old ends back.
    closeAll();
    ::unlink(journal.constData());
    // If the removal of the journal were not durable, a crash could bring it back, and the next
    // start would undo a finished save.
    syncFolder(folder);
    return {};
}

DataFileRead<QByteArray> readRegularFile(const QString &path, qint64 maxBytes)
{
    const auto failed = [&path](const QString &reason, FileFailureKind kind) {
        DataFileRead<QByteArray> result;
        result.ok = false;
        result.failure = failureOf(path, reason, kind);
        return result;
    };
    const QByteArray name = QFile::encodeName(path);
    // Never blocks on a named pipe and never follows a link; what was opened
    // is checked before a byte is read.
    const int fd = PosixFile::openNoFollow(name, O_RDONLY);
    if (fd < 0) {
        // Kept because the lstat below may change errno. That second look sorts the failure into
        // missing, refused or system error.
        const int error = errno;
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0) {
            const bool missing = errno == ENOENT || errno == ENOTDIR;
            return failed(systemErrorText(errno), missing ? FileFailureKind::Missing : FileFailureKind::System);
        }
        const QString refusal = refusalFor(info);
        return refusal.isEmpty() ? failed(systemErrorText(error), FileFailureKind::System)
                                 : failed(refusal, FileFailureKind::Refused);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(systemErrorText(error), FileFailureKind::System);
    }
    const QString refusal = refusalFor(info);
    if (!refusal.isEmpty()) {
        ::close(fd);
        return failed(refusal, FileFailureKind::Refused);
    }
    // Spares reading a file that is plainly too large; a negative maxBytes turns this check off.
    if (maxBytes >= 0 && info.st_size > maxBytes) {
        ::close(fd);
        return failed(tooLargeReason(maxBytes), FileFailureKind::Refused);
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size) + 1);
    // The limit is passed on as well, because the file can grow after its size was looked up.
    const PosixFile::ReadEnd end = PosixFile::readToEnd(fd, bytes, maxBytes);
    const int error = errno;
    ::close(fd);
    if (end == PosixFile::ReadEnd::Failed)
        return failed(systemErrorText(error), FileFailureKind::System);
    if (end == PosixFile::ReadEnd::TooLarge)
        return failed(tooLargeReason(maxBytes), FileFailureKind::Refused);
    DataFileRead<QByteArray> result;
    result.contents = std::move(bytes);
    return result;
}

// Writes in place, with no temporary and no fsync, so a failure can leave part of the text behind.
// Meant for contents that need not survive a crash.
FileResult writeScratchFile(const QString &path, QStringView text)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A named pipe would block, a link would have its target emptied.
    const QString refusal = refusedFileReason(path);
    if (!refusal.isEmpty())
        return refused(path, refusal);
    // The mode applies only when the file is created here.
    const int fd = PosixFile::openNoFollow(QFile::encodeName(path), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return systemFailure(path, errno);
    QFile file;
    const auto failed = [&path, &file] {
        return FileResult::failed(failureOf(path, file.errorString(), FileFailureKind::System));
    };
    // From here on the QFile owns the descriptor and closes it on every return; only when open
    // fails is it closed by hand.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed();
    }
    // A file made before with wider permissions is narrowed too.
    if (!file.setPermissions(ownerOnly))
        return failed();
    constexpr qsizetype piece = 64 * 1024;
    for (qsizetype at = 0; at < text.size();) {
        // Encoding in pieces avoids a second full copy of a long text. With 65537 units and a high
        // surrogate at index 65535, the first piece is 65535 long and the second holds the whole
        // pair.
        qsizetype length = std::min(piece, text.size() - at);
        // A surrogate pair is encoded together.
        if (at + length < text.size() && text[at + length - 1].isHighSurrogate())
            --length;
        const QByteArray bytes = text.mid(at, length).toUtf8();
        if (file.write(bytes) != bytes.size())
            return failed();
        at += length;
    }
    // Buffered data may fail only now; left to the destructor, that error would go unnoticed.
    if (!file.flush())
        return failed();
    return {};
}

// CR LF, CR and LF each end a line, even mixed in one text: "a\r\n\nb" gives "a", "" and "b".
QStringList splitTextLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = text[i];
        if (ch != QLatin1Char('\r') && ch != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start).toString());
        // The LF of a CR LF is skipped, or each such line end would add an empty line.
        if (ch == QLatin1Char('\r') && i + 1 < size && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Only text after the last line end makes a further line, so "a\n" is one line and an empty
    // text none.
    if (start < size)
        lines.append(text.mid(start).toString());
    return lines;
}

// Counts lines by the same rules as splitTextLines, but on the raw bytes, so an oversized file is
// refused before it is decoded and split. This works because CR and LF bytes never occur inside a
// longer UTF-8 sequence.
QString textLimitProblem(QByteArrayView bytes, const TextFileLimits &limits)
{
    if (bytes.size() > limits.maxBytes)
        return tooLargeReason(limits.maxBytes);
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    qsizetype lines = 0;
    // The next CR is looked for again only once it is passed, so a file
    // without any stays one pass.
    const char *cr = nullptr;
    for (const char *start = begin; start < end;) {
        if (!cr || cr < start) {
            cr = static_cast<const char *>(std::memchr(start, '\r', size_t(end - start)));
            if (!cr)
                cr = end;
        }
        // Searching only up to the next CR yields whichever line end comes first. In "ab\r\nc" the
        // first line ends at 2 and the next starts at 4; no CR is left, so cr becomes the end and
        // "c" is the second line.
        const auto *lf = static_cast<const char *>(std::memchr(start, '\n', size_t(cr - start)));
        const char *lineEnd = lf ? lf : cr;
        // The line end is not counted, and a line of exactly maxLineBytes passes.
        if (lineEnd - start > limits.maxLineBytes)
            return QStringLiteral("a line in it is longer than %1, far more than Quorvant ever writes there")
                .arg(sizeText(limits.maxLineBytes));
        if (++lines > limits.maxLines)
            return QStringLiteral("it has more than %1 lines, far more than Quorvant keeps in it")
                .arg(QLocale(QLocale::English).toString(qlonglong(limits.maxLines)));
        // The last line has no line end; leaving here also keeps the next statement from reading
        // past the buffer.
        if (lineEnd == end)
            break;
        start = lineEnd + (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n' ? 2 : 1);
    }
    return {};
}

TextFileStyle textFileStyle(QByteArrayView bytes)
{
    TextFileStyle style;
    style.byteOrderMark = bytes.startsWith("\xef\xbb\xbf");
    bool crLf = false;
    bool cr = false;
    bool lf = false;
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    // The next CR is looked for again only once it is passed, so a file
    // without any stays one pass.
    const char *nextCr = nullptr;
    for (const char *at = begin; at < end;) {
        if (!nextCr || nextCr < at) {
            nextCr = static_cast<const char *>(std::memchr(at, '\r', size_t(end - at)));
            if (!nextCr)
                nextCr = end;
        }
        // An LF before the next CR stands alone. One right after a CR is never found here, because
        // the CR LF branch steps over both bytes.
        if (const auto *nextLf = static_cast<const char *>(std::memchr(at, '\n', size_t(nextCr - at)))) {
            lf = true;
            at = nextLf + 1;
        } else if (nextCr == end) {
            break;
        } else if (nextCr + 1 < end && nextCr[1] == '\n') {
            crLf = true;
            at = nextCr + 2;
        } else {
            cr = true;
            at = nextCr + 1;
        }
        // Stops at the second kind of line end: in "a\nb\r\n" the LF sets one flag, the CR LF
        // another, and the default style is returned.
        if (int(crLf) + int(cr) + int(lf) > 1)
            return style; // mixed: CR LF
    }
    // Files with only CR LF, or with no line end at all, keep the default.
    if (lf)
        style.lineEnd = "\n";
    else if (cr)
        style.lineEnd = "\r";
    return style;
}

DataFileRead<QStringList> readTextFileLines(const QString &path, const TextFileLimits &limits, TextFileStyle *style)
{
    // Reset first, so that a file that cannot be read leaves the default style and not the
    // caller's old value.
    if (style)
        *style = {};
    const DataFileRead<QByteArray> file = readRegularFile(path, limits.maxBytes);
    if (!file.ok)
        return {file};
    DataFileRead<QStringList> lines = textFileLines(file.contents, limits, style);
    // textFileLines sees only bytes and leaves the file name empty, so it is filled in here.
    if (!lines.ok)
        lines.failure.file = QFileInfo(path).fileName();
    return lines;
}

DataFileRead<QStringList> textFileLines(const QByteArray &bytes, const TextFileLimits &limits, TextFileStyle *style)
{
    // Set even when the bytes are refused below, so callers must go by ok and not by the style.
    if (style)
        *style = textFileStyle(bytes);
    DataFileRead<QStringList> result;
    const QString problem = textLimitProblem(bytes, limits);
    if (!problem.isEmpty()) {
        result.ok = false;
        result.failure = {{}, problem, FileFailureKind::Refused};
        return result;
    }
    // Strictly: a file in another encoding (an old Windows-1252 list) would
    // come back with every byte it cannot read turned into U+FFFD, and a
    // save would then write that over what the user had.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        result.ok = false;
        result.failure = {{}, notUtf8Reason(), FileFailureKind::Refused};
        return result;
    }
    result.contents = splitTextLines(text);
    return result;
}

bool isSkippedListLine(const QString &line)
{
    // Exactly one space is skipped; a line of two spaces or a tab is an entry.
    return line.isEmpty() || line == QLatin1String(" ");
}

// With CR LF the records "a" and "b" become "a\r\n\r\nb\r\n\r\n"; the empty line after each is
// what isSkippedListLine drops on reading. A record must not contain a line end, or it would come
// back as several, and an empty one or a single space would not come back at all.
QByteArray encodeRecordList(const QStringList &records, const TextFileStyle &style)
{
    QByteArray out;
    // An empty list gives an empty file, without a lone byte-order mark.
    if (style.byteOrderMark && !records.isEmpty())
        out += "\xef\xbb\xbf";
    const QByteArray after = style.lineEnd + style.lineEnd;
    for (const QString &record : records) {
        out += record.toUtf8();
        out += after;
    }
    return out;
}
