#pragma once

#include "formatting/SpellChecker.h"

#include <QLibrary>

#include <memory>

// Spelling through Enchant 2, loaded when the program starts rather than
// linked, so that a machine without the library still runs the program (the
// composer then simply checks nothing and says why). Added words go to
// Enchant's personal word list of the language ($ENCHANT_CONFIG_DIR, or
// ~/.config/enchant, "<tag>.dic").
class EnchantSpellChecker : public SpellChecker
{
public:
    // libraryName is what QLibrary loads (version 2 of it).
    explicit EnchantSpellChecker(const QString &libraryName = QStringLiteral("enchant-2"));
    ~EnchantSpellChecker() override;
    EnchantSpellChecker(const EnchantSpellChecker &) = delete;
    EnchantSpellChecker &operator=(const EnchantSpellChecker &) = delete;

    QString unavailableReason() const override;
    QStringList languages() const override;
    QString language() const override;
    bool setLanguage(const QString &tag) override;
    bool check(const QString &word) override;
    QStringList suggest(const QString &word) override;
    void add(const QString &word) override;
    void ignore(const QString &word) override;

private:
    struct Api;
    QLibrary m_library;
    std::unique_ptr<Api> m_api;
    void *m_broker = nullptr;
    void *m_dict = nullptr;
    QString m_language;
    QStringList m_languages;
    QString m_unavailable;
};
