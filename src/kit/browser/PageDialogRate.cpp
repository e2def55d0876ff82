/*
 * Counts runs of dialogs per origin between paired calls of opening() and closed(); a stop, once
 * set, is not taken back here.
 */
#include "kit/browser/PageDialogRate.h"

#include <QDeadlineTimer>

PageDialogRate::PageDialogRate(std::function<qint64()> clock)
    : m_clock(clock ? std::move(clock) : [] { return QDeadlineTimer::current().deadline(); })
{
}

bool PageDialogRate::stopped(const QString &origin) const
{
    const auto run = m_runs.constFind(origin);
    return run != m_runs.constEnd() && run->stopped;
}

bool PageDialogRate::opening(const QString &origin)
{
    Run &run = m_runs[origin];
    const qint64 now = m_clock();
    // After a close at 1000, an opening at 4000 continues the run; one at 4001 starts again at 1.
    if (run.length == 0 || now - run.lastClosed > runGapMs)
        run.length = 0;
    ++run.length;
    return run.length >= offerFrom;
}

void PageDialogRate::closed(const QString &origin, bool stopDialogs)
{
    Run &run = m_runs[origin];
    run.lastClosed = m_clock();
    if (stopDialogs)
        run.stopped = true;
}
