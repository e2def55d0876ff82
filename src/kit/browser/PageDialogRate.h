#pragma once

#include <QHash>
#include <QString>

#include <functional>

// Keeps count of the JavaScript dialogs (alert, confirm, prompt) of one
// browser page, per origin. A dialog that opens soon after the previous one
// of the same origin was closed continues a run; from the third dialog of a
// run on, the user is offered to stop that origin's dialogs, which is then
// remembered for as long as the page lives. A page looping on alert() can so
// be silenced after three boxes.
class PageDialogRate
{
public:
    // A dialog opening within this time of the previous one's end continues
    // the run.
    static constexpr qint64 runGapMs = 3000;
    // The dialog of a run from which on the offer is made.
    static constexpr int offerFrom = 3;

    // The clock gives milliseconds on a steady scale; tests pass their own.
    explicit PageDialogRate(std::function<qint64()> clock = {});

    bool stopped(const QString &origin) const;
    // A dialog of the origin is about to open; true when it should offer to
    // stop further dialogs.
    bool opening(const QString &origin);
    // The dialog has been closed; stopDialogs: the user took the offer.
    void closed(const QString &origin, bool stopDialogs);

private:
    struct Run {
        int length = 0;
        qint64 lastClosed = 0;
        bool stopped = false;
    };
    std::function<qint64()> m_clock;
    QHash<QString, Run> m_runs;
};
