#pragma once

#include <QString>

class WatchLists;

// The size a newly watched post holds until its first measurement arrives,
// so that addresses and sizes never drift apart.
inline constexpr char placeholderSize[] = "0";

// Position of the first entry equal to the address (whole string, letter case
// counts), -1 when it is not watched.
int watchIndexOf(const WatchLists &lists, const QString &address);
bool isWatched(const WatchLists &lists, const QString &address);

// True when the list files can hold the address as one entry: an empty line,
// a line of one space or a line break would be lost or split when read back.
bool isStorableAddress(const QString &address);

// "Watch This Post": a watched address keeps its place; a new one is appended
// with the placeholder size. Returns the position whose size the probe will
// update, or -1 when the address cannot be watched (nothing changes then).
int watchThisPost(WatchLists &lists, const QString &address);

// Records a measured size for the probe of probedAddress started for
// targetIndex. The list may have changed meanwhile: the size goes to the
// target only while it still holds that address, otherwise to the entry that
// now holds it, otherwise nowhere. Returns the position written, or -1.
int storeWatchedSize(WatchLists &lists, int targetIndex, const QString &probedAddress, qint32 size);

// The number a stored size stands for: its whole decimal value, 0 for text
// that is not one (a hand-edited file, a missing entry).
double storedSizeValue(const QString &text);

// A post has new replies when its page grew by more than 500 bytes.
bool hasNewReplies(qint32 measured, const QString &stored);
// A page more than 500 bytes smaller than its stored size: seen without the
// login it was watched with, most likely (a forum's page for a guest is
// kilobytes smaller than a member's).
bool looksLoggedOut(qint32 measured, const QString &stored);
