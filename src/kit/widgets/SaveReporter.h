#pragma once

#include "app/SaveFailureNotice.h"

#include <QString>

#include <functional>

class QWidget;

// Tells the user how a save that runs again and again went (the logins on
// every keystroke, the watch list on every change, the settings): a box the
// first time it fails for a reason, then the status bar while it keeps
// failing, and a word in the status bar when it works again.
class SaveReporter
{
public:
    struct Texts {
        QString box;       // the box for a new failure
        QString notSaved;  // the status bar while it fails
        QString savedAgain; // the status bar when it works again
    };

    // showStatus puts a text in the status bar's first panel.
    explicit SaveReporter(std::function<void(const QString &)> showStatus);

    // error: empty when the save worked, otherwise why it failed. boxAgain
    // shows the box for a failure already known too (the last chance, at
    // shutdown, when the status bar goes with the window).
    void saveEnded(QWidget *parent, const QString &error, const Texts &texts, bool boxAgain = false);

    bool failing() const { return m_notice.failing(); }

private:
    SaveFailureNotice m_notice;
    std::function<void(const QString &)> m_showStatus;
};
