/*
 * Compares each save's error text with the last one kept, so a differently worded reason counts as
 * new.
 */
#include "app/SaveFailureNotice.h"

SaveFailureNotice::Show SaveFailureNotice::saveEnded(const QString &error)
{
    if (error.isEmpty()) {
        const bool wasFailing = failing();
        m_failure.clear();
        return wasFailing ? Show::SavedAgain : Show::Nothing;
    }
    if (error == m_failure)
        return Show::StatusBar;
    m_failure = error;
    return Show::Box;
}
