#include "app/PausedSettingsWriter.h"

#include "app/SettingsStore.h"

#include <algorithm>

PausedSettingsWriter::PausedSettingsWriter(std::chrono::milliseconds pause, QObject *parent)
    : QObject(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(pause);
    connect(&m_pause, &QTimer::timeout, this, [this] { flush(); });
}

void PausedSettingsWriter::track(const QString &section, const QString &key, std::function<QString()> source)
{
    m_tracked.append({section, key, std::move(source), false});
}

void PausedSettingsWriter::changed(const QString &key)
{
    for (Tracked &tracked : m_tracked) {
        if (tracked.key == key)
            tracked.changed = true;
    }
    m_pause.start();
}

void PausedSettingsWriter::markWritten(const QString &key)
{
    for (Tracked &tracked : m_tracked) {
        if (tracked.key == key)
            tracked.changed = false;
    }
}

bool PausedSettingsWriter::pending() const
{
    for (const Tracked &tracked : m_tracked) {
        if (tracked.changed)
            return true;
    }
    return false;
}

bool PausedSettingsWriter::flush(const QList<SettingValue> &extra)
{
    m_pause.stop();
    QList<SettingValue> values = extra;
    for (const Tracked &tracked : std::as_const(m_tracked)) {
        const bool given = std::any_of(extra.cbegin(), extra.cend(), [&tracked](const SettingValue &value) {
            return value.section == tracked.section && value.key == tracked.key;
        });
        if (tracked.changed && !given)
            values.append({tracked.section, tracked.key, tracked.source()});
    }
    if (values.isEmpty())
        return true;
    const bool written = writeSettings(values);
    if (written) {
        for (Tracked &tracked : m_tracked)
            tracked.changed = false;
    }
    return written;
}
