#pragma once

#include <QObject>

#include <functional>

class ComposerSpelling;
class QAction;
class QActionGroup;
class QMenu;

// Puts the entries for an unknown word at the top of a text box's context
// menu: up to five replacements (replace is called with the one chosen),
// "Add to Dictionary" and "Ignore".
void addSpellingEntries(QMenu *menu, ComposerSpelling *spelling, const QString &word,
                        std::function<void(const QString &)> replace);

// "Check Spelling" and the "Language" submenu of the main window's menu: the
// switch (ticked while on), the installed dictionaries with the one in use
// ticked, and, when checking cannot run, a line that says why.
class SpellingMenu : public QObject
{
    Q_OBJECT
public:
    SpellingMenu(QMenu *menu, ComposerSpelling *spelling);

    QAction *checkSpelling = nullptr;
    QMenu *languageMenu = nullptr;
    // Shown only while checking cannot run.
    QAction *reason = nullptr;

private:
    void refresh();

    ComposerSpelling *m_spelling;
    QActionGroup *m_languages = nullptr;
};
