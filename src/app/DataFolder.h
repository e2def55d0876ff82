#pragma once

#include <QString>

// Where the data files live: the per-user data folder ($XDG_DATA_HOME/Quorvant)
// for an installed program or one whose folder cannot be written; otherwise
// (a build folder, a folder the user unpacked the program into) the folder of
// the executable. The folder is chosen once per run: if the program's folder
// became read-only later on, saves fail and say so instead of going elsewhere.
QString dataFolderPath();

// The choice above for a program in programFolder, without creating anything.
QString dataFolderForProgramIn(const QString &programFolder);

// Whether programFolder is where an install puts programs: a system program
// folder (/usr/bin, /usr/local/bin and the like), or the "bin" folder of an
// install prefix that also holds the program's shared data (share/quorvant).
// A program there must never write beside itself, even when it could (root).
bool isInstalledProgramFolder(const QString &programFolder);

// Said once at start-up when the program's own folder holds data files but
// cannot be written, so that the per-user folder is used instead: the lists
// shown are then not the ones in the program's folder, which are still
// there. Empty otherwise.
QString dataFolderNotice();
QString dataFolderNoticeFor(const QString &programFolder, const QString &dataFolder);

// Tests point the data folder at a temporary folder; an empty path restores
// the normal choice.
void setDataFolderForTesting(const QString &path);

// The one place that builds a data file's path. Linux names are case-sensitive
// and the program's were not: when a file of that name exists in another
// letter case, its real name is used, so what fileExists() found is what gets
// read and written.
QString dataFilePath(const QString &fileName);

// The last component of a path ("" for a path ending in the separator).
QString fileNameOf(const QString &path);

// True when the last component names an existing, non-hidden regular file, the
// name compared without regard to letter case. Wildcards in the component are
// expanded, but a pattern never equals a real name, so "*.txt" is false.
// Never fails: any error is a missing file.
bool fileExists(const QString &path);
