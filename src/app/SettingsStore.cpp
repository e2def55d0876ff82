#include "app/SettingsStore.h"

#include "app/ProductInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

QSettings &store()
{
    // One instance for the process; QSettings re-reads the file when another
    // process changed it and every write is synced at once.
    static QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                              QString::fromUtf8(ProductInfo::productName),
                              QString::fromUtf8(ProductInfo::productName));
    return settings;
}

SettingsWriteObserver &writeObserver()
{
    static SettingsWriteObserver observer;
    return observer;
}

QString fullKey(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

// The store holds the draft message: readable by its owner only. QSettings
// rewrites the file keeping the permissions it finds, so a file created 0600
// before the first write stays so; an older, wider file is narrowed.
void keepStorePrivate(const QString &path)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (file.exists()) {
        if (file.permissions() != ownerOnly)
            file.setPermissions(ownerOnly);
        return;
    }
    // Best effort: when this fails, the sync that follows reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (file.open(QIODevice::WriteOnly, ownerOnly))
        file.close();
}

// After a failed write the store holds values its file does not: nothing
// may then be skipped as already held.
bool &lastWriteFailed()
{
    static bool failed = false;
    return failed;
}

void tellWriteObserver(bool stored)
{
    lastWriteFailed() = !stored;
    if (writeObserver()) {
        writeObserver()(stored ? QString()
                               : QStringLiteral("The settings file %1 could not be written.").arg(store().fileName()));
    }
}

} // namespace

QString readSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    const QVariant value = store().value(fullKey(section, key));
    if (!value.isValid())
        return defaultValue;
    // A value edited by hand into a comma list comes back as a list; keep it
    // as the text it was.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

bool hasSetting(const QString &section, const QString &key)
{
    return store().contains(fullKey(section, key));
}

bool writeSetting(const QString &section, const QString &key, const QString &value)
{
    QSettings &settings = store();
    keepStorePrivate(settings.fileName());
    settings.setValue(fullKey(section, key), value);
    settings.sync();
    bool stored = settings.status() == QSettings::NoError;
    if (!stored) {
        // The status keeps the first problem for good (a garbage file read
        // at start-up is one too): ask the file itself whether it holds the
        // value now.
        const QSettings onDisk(settings.fileName(), QSettings::IniFormat);
        stored = onDisk.status() == QSettings::NoError && onDisk.value(fullKey(section, key)).toString() == value;
    }
    tellWriteObserver(stored);
    return stored;
}

bool writeSettings(const QList<SettingValue> &values)
{
    QSettings &settings = store();
    QList<SettingValue> changed;
    for (const SettingValue &value : values) {
        const QVariant held = settings.value(fullKey(value.section, value.key));
        if (lastWriteFailed() || !held.isValid() || held.typeId() != QMetaType::QString
            || held.toString() != value.value)
            changed.append(value);
    }
    if (changed.isEmpty())
        return true;
    keepStorePrivate(settings.fileName());
    for (const SettingValue &value : std::as_const(changed))
        settings.setValue(fullKey(value.section, value.key), value.value);
    settings.sync();
    bool stored = settings.status() == QSettings::NoError;
    if (!stored) {
        // As in writeSetting: the file itself says whether it holds them.
        const QSettings onDisk(settings.fileName(), QSettings::IniFormat);
        stored = onDisk.status() == QSettings::NoError;
        for (const SettingValue &value : std::as_const(changed)) {
            stored = stored && onDisk.value(fullKey(value.section, value.key)).toString() == value.value;
        }
    }
    tellWriteObserver(stored);
    return stored;
}

void setSettingsWriteObserver(SettingsWriteObserver observer)
{
    writeObserver() = std::move(observer);
}

void removeSetting(const QString &section, const QString &key)
{
    QSettings &settings = store();
    settings.remove(fullKey(section, key));
    settings.sync();
}

QString settingsFilePath()
{
    return store().fileName();
}
