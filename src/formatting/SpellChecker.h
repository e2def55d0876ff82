#pragma once

#include <QString>
#include <QStringList>

// What the composer asks of a spelling dictionary. The program uses Enchant
// (EnchantSpellChecker); tests can put a fixed word list behind the same
// calls.
class SpellChecker
{
public:
    virtual ~SpellChecker() = default;

    // Why no word can be checked (the library or any dictionary is missing);
    // empty when checking works.
    virtual QString unavailableReason() const = 0;
    // The installed dictionaries by tag ("en_US", "de_DE"), sorted, each once.
    virtual QStringList languages() const = 0;
    // The dictionary in use; empty before one was chosen.
    virtual QString language() const = 0;
    // Opens the dictionary of tag; false (the one before stays) when it
    // cannot be opened.
    virtual bool setLanguage(const QString &tag) = 0;

    // True for a word the dictionary knows, added or ignored words included;
    // also true when no dictionary is open.
    virtual bool check(const QString &word) = 0;
    // Replacements for word, best first.
    virtual QStringList suggest(const QString &word) = 0;
    // Adds word to the personal word list, which later runs read too.
    virtual void add(const QString &word) = 0;
    // Accepts word until the program ends.
    virtual void ignore(const QString &word) = 0;
};
