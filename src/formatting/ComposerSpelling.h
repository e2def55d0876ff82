#pragma once

#include "formatting/SpellChecker.h"
#include "formatting/SpellingWords.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

// Makes the program's spell checker: Enchant, unless a test has put another
// maker in place (an empty function restores Enchant).
using SpellCheckerFactory = std::function<std::unique_ptr<SpellChecker>()>;
std::unique_ptr<SpellChecker> makeSpellChecker();
void setSpellCheckerFactory(SpellCheckerFactory factory);

// The dictionary to start with: the remembered one when it is installed,
// else the desktop's ("de_DE" from "de_DE.UTF-8"), else one of the desktop's
// language ("de_AT" for "de_CH"; "en_US" comes first for English), else the
// first installed; empty when none is installed.
QString startLanguage(const QString &remembered, const QString &desktopLocale, const QStringList &installed);

// The dictionaries to offer from the tags a library lists: each once,
// sorted, without the variants Aspell lists beside a dictionary
// ("en_US-w_accents", "en_GB-ise" beside "en_US" and "en_GB"); a hyphenated
// tag whose dictionary is not listed itself stays.
QStringList languageChoices(QStringList tags);

// The composer's spelling: whether it is on, in which language, and which
// words of a text it marks. Shared by the subject and the message box. The
// answers of the dictionary are kept per word, so a keystroke asks it only
// about words not seen before. "Check Spelling" and the language are
// remembered in the settings store.
class ComposerSpelling : public QObject
{
    Q_OBJECT
public:
    explicit ComposerSpelling(std::unique_ptr<SpellChecker> checker, QObject *parent = nullptr);
    ~ComposerSpelling() override;

    // Reads the remembered switch and language; desktopLocale is the
    // desktop's locale name (QLocale::system().name()).
    void loadSettings(const QString &desktopLocale);

    // Empty when a dictionary is open; otherwise why checking is off.
    QString unavailableReason() const;
    // "Check Spelling": the user's switch, whether or not checking can run.
    bool switchedOn() const { return m_switchedOn; }
    void setSwitchedOn(bool on);
    // Words are being marked: switched on and a dictionary open.
    bool active() const;

    QStringList languages() const;
    QString language() const;
    // Chosen by the user: opened and remembered.
    bool chooseLanguage(const QString &tag);

    // The words of line the dictionary does not know; none when not active.
    QList<WordSpan> misspelledWords(QStringView line);
    bool isMisspelled(const QString &word);
    // At most max replacements, best first.
    QStringList suggestions(const QString &word, int max = 5);
    void addToDictionary(const QString &word);
    void ignore(const QString &word);

Q_SIGNALS:
    // Which words are marked may have changed everywhere (switched, another
    // language, a word added or ignored).
    void changed();

private:
    std::unique_ptr<SpellChecker> m_checker;
    QHash<QString, bool> m_known;
    bool m_switchedOn = true;
    bool m_dictionaryOpen = false;
};
