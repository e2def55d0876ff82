#pragma once

#include <QList>
#include <QString>

#include <functional>

// The per-user settings store: an INI file in the user's config folder
// ($XDG_CONFIG_HOME/Quorvant/Quorvant.ini), sections "data" and "Settings".
// A key that exists with an empty value reads as empty, not as the default.

QString readSetting(const QString &section, const QString &key, const QString &defaultValue);

// Written through to disk before returning. Returns false when the store
// could not be written (the program goes on; nothing else relies on it).
bool writeSetting(const QString &section, const QString &key, const QString &value);

// Whether the store holds the key (with any value, an empty one included).
bool hasSetting(const QString &section, const QString &key);

// A value of the store and where it goes.
struct SettingValue {
    QString section;
    QString key;
    QString value;
};

// Several values in one rewrite of the file. Values the store already holds
// are not written again; when all of them are held nothing is written (and
// the observer is not told). Returns false when the store could not be
// written.
bool writeSettings(const QList<SettingValue> &values);

// Removes the key, so that it reads as its default again.
void removeSetting(const QString &section, const QString &key);
// Told after every write: an empty text when it was stored, otherwise why
// not. The main window shows a lasting failure once instead of dropping it.
using SettingsWriteObserver = std::function<void(const QString &error)>;
void setSettingsWriteObserver(SettingsWriteObserver observer);

// The file behind the store, for tests and the README.
QString settingsFilePath();
