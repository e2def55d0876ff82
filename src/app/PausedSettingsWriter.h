#pragma once

#include "app/SettingsStore.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

// Settings that change with every keystroke (the subject, the draft), written
// once the changes pause instead of on each: the store rewrites its whole
// file for any write, and with a large draft in it that took longer than a
// keystroke. A change only restarts the wait; the values are read from their
// sources when they are written, so a large draft is not copied per key.
// What is written is what differs from the store, all of it in one rewrite.
class PausedSettingsWriter : public QObject
{
    Q_OBJECT
public:
    explicit PausedSettingsWriter(std::chrono::milliseconds pause, QObject *parent = nullptr);

    // A value to keep, read from source when it is written.
    void track(const QString &section, const QString &key, std::function<QString()> source);

    // The tracked value under key changed: it is written when nothing has
    // changed for the length of the pause.
    void changed(const QString &key);

    // The value under key is what the store holds (it was just restored
    // from it): a change waiting for it is dropped.
    void markWritten(const QString &key);

    // Whether a change waits for the pause.
    bool pending() const;

    // Writes every waiting value now, with the extra values in the same
    // rewrite (at shutdown); an extra value stands for a tracked one of the
    // same key. Returns false when the store could not be
    // written; the values then wait for the next change or flush.
    bool flush(const QList<SettingValue> &extra = {});

private:
    struct Tracked {
        QString section;
        QString key;
        std::function<QString()> source;
        bool changed = false;
    };
    QList<Tracked> m_tracked;
    QTimer m_pause;
};
