#include "app/SettingsStore.h"

#include "app/ProductInfo.h"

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

bool writeSetting(const QString &section, const QString &key, const QString &value)
{
    QSettings &settings = store();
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
    if (writeObserver()) {
        writeObserver()(stored ? QString()
                               : QStringLiteral("The settings file %1 could not be written.").arg(settings.fileName()));
    }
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
