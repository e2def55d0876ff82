#pragma once

#include <QString>

// Decides what the user sees of a save that runs again and again (the logins
// on every keystroke, the watch list on every change, the settings): a box
// the first time a save fails for a reason, then only the status bar while
// it keeps failing for that reason, and a word in the status bar when it
// works again. A new reason is a new failure and gets its box.
class SaveFailureNotice
{
public:
    enum class Show {
        Nothing,      // saved, as before
        Box,          // a new failure: tell the user in a box
        StatusBar,    // the same failure again: the status bar only
        SavedAgain,   // saved after a failure: clear the status bar's warning
    };

    // error: empty when the save worked, otherwise why it failed.
    Show saveEnded(const QString &error);

    bool failing() const { return !m_failure.isEmpty(); }

private:
    QString m_failure;
};
