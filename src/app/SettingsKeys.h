#pragma once

#include <QString>

// The names under which the program keeps its settings (see SettingsStore.h).
// They are what users' existing settings files hold: never rename one.
namespace SettingsKeys {

// The composer, the templates and the link rule.
inline const QString dataSection = QStringLiteral("data");
// The program's switches.
inline const QString settingsSection = QStringLiteral("Settings");

// In dataSection: the draft and the selected format, kept between runs.
inline const QString lastSubject = QStringLiteral("lastSubject");
inline const QString lastMessage = QStringLiteral("lastMessage");
inline const QString lastConvert = QStringLiteral("lastConvert");
// In dataSection: "Also link https:// addresses".
inline const QString linkHttps = QStringLiteral("linkHttps");
// The template fields are kept in dataSection under templateSettingsKey().

// In settingsSection: "Show at Startup" of the help window.
inline const QString showHelp = QStringLiteral("showHelp");
// In settingsSection: "Keep on Top" of the help window ("1" or "0", off
// when missing).
inline const QString helpOnTop = QStringLiteral("helpOnTop");
// In settingsSection: the minutes between scheduled reply checks.
inline const QString replyCheckMinutes = QStringLiteral("replyCheckMinutes");
// In settingsSection: "Keep checking in the background" of the tray icon
// ("1" or "0", off when missing).
inline const QString keepCheckingInBackground = QStringLiteral("keepCheckingInBackground");
// In settingsSection: "Check Spelling" ("1" or "0") and the dictionary's tag
// ("en_US") chosen under "Language".
inline const QString checkSpelling = QStringLiteral("checkSpelling");
inline const QString spellingLanguage = QStringLiteral("spellingLanguage");
// In settingsSection: the "A-Z" switches of the watch list and the forum
// list ("1" sorted by address, "0" in the order of the file; off when
// missing).
inline const QString sortWatchList = QStringLiteral("sortWatchList");
inline const QString sortForums = QStringLiteral("sortForums");

} // namespace SettingsKeys
