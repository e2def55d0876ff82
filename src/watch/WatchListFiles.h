#pragma once

#include "app/FileIo.h"

#include <QString>
#include <QStringList>

// posts.txt and sizes.txt in the data folder: each entry followed by an empty
// line; lines that are empty or a single space are skipped when read.

// The byte-order mark and line end of each file as read, for the save.
struct WatchListStyles {
    TextFileStyle posts;
    TextFileStyle sizes;
};

struct WatchListFileContents {
    QStringList posts;
    // Exactly as long as posts: missing sizes read as "0", extra ones are
    // dropped, so an entry's size is always the one at its position.
    QStringList sizes;
    // Names of files that exist but could not be read. Writing the lists back
    // would then replace what the user still has on disk, so nothing is
    // written at shutdown and the user is told once.
    QStringList unreadableFiles;
    // Why each file that exists could not be read (newreplies.txt as well).
    QList<FileFailure> problems;
    WatchListStyles styles;

    bool readable() const { return unreadableFiles.isEmpty(); }
};

// A missing file reads as an empty list.
WatchListFileContents loadWatchListFiles();

// Makes the sizes as long as the posts ("0" for a missing size).
void pairSizesWithPosts(QStringList &sizes, qsizetype postCount);

// Rewrites posts.txt and sizes.txt, each as a whole (an empty list gives a
// zero-byte file), both or neither, so the two files on disk always belong
// together; each in the style it was read in.
// Lists the next start would refuse (see TextFileLimits) are not written:
// the files are left as they are.
FileResult saveWatchListFiles(const QStringList &posts, const QStringList &sizes, const WatchListStyles &styles = {});

// The lists as this run last saved them, which the files then hold.
struct WrittenWatchLists {
    bool known = false;
    QStringList posts;
    QStringList sizes;
    // The files' lengths then.
    qint64 postsBytes = 0;
    qint64 sizesBytes = 0;
};

// The same save, growing with the change where it can: when the lists keep
// the written ones' first entries and differ only at the end (entries added,
// the last few measured again or removed), only the files' ends are
// rewritten, in place, both or neither (replaceFileEndsTogether); any other
// change (a size in the middle, the first entry removed) rewrites both whole.
// written is brought up to date when the save succeeds, and forgotten when
// it fails (the next save writes whole).
FileResult saveWatchListFiles(const QStringList &posts, const QStringList &sizes, const WatchListStyles &styles,
                              WrittenWatchLists &written);

// Why the files written with these lists would be refused at the next start
// (posts.txt or sizes.txt, and why); kind None when both fit.
FileFailure watchListLimitProblem(const QStringList &posts, const QStringList &sizes,
                                  const WatchListStyles &styles = {});

// newreplies.txt: the addresses New Replies lists, in the same layout as
// posts.txt. A missing file reads as an empty list; one that cannot be read
// is not ok (with the reason) and must then be left as it is.
DataFileRead<QStringList> loadNewRepliesFile();
FileResult saveNewRepliesFile(const QStringList &addresses);
