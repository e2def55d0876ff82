#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where Help.rtf is read from: the data folder first (a user's own copy
// wins), then beside the executable, then the installed data folders.
// Returns an empty string when there is none.
QString helpFilePath();

// The folders searched after the data folder. Tests replace them (an empty
// list leaves only the data folder); std::nullopt restores the normal ones.
void setHelpFallbackFoldersForTesting(std::optional<QStringList> folders);

// The "Show at Startup" state held in "showHelp": the whole number it reads as
// (spaces around it and leading zeros allowed), ticked when that is 1.
// std::nullopt when the text is no whole number at all.
std::optional<bool> showHelpTicked(const QString &storedValue);

// What "showHelp" (SettingsKeys.h) reads as when it was never written.
inline const QString showHelpDefault = QStringLiteral("1");
