#pragma once

#include "app/FileIo.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace DataFiles {
inline constexpr char htmlTemp[] = "htmltemp.txt";
inline constexpr char messages[] = "messages.txt";
inline constexpr char posts[] = "posts.txt";
inline constexpr char forums[] = "posts2.txt";
inline constexpr char sizes[] = "sizes.txt";
// The threads New Replies lists, kept from one start to the next; not
// created at start-up (missing means none).
inline constexpr char newReplies[] = "newreplies.txt";
inline constexpr char help[] = "Help.rtf";

// The files start-up creates when missing, in the order it creates them.
QStringList createdAtStartup();

// Creates each missing file holding one empty line (CR LF); an existing file
// is not opened. Returns the names of the files that could not be created:
// the start goes on without them. Something at a file's name that is not a
// regular file of this user (a named pipe, a link) is left alone and, when
// refused is given, listed there with the reason.
QStringList createMissingDataFiles(QList<FileFailure> *refused = nullptr);
}
