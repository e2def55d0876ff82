#pragma once

// A spell checker over fixed word lists, one per language, for tests that
// must not depend on the dictionaries installed. Suggestions are the list's
// words one or two edits away, nearest first. It counts the words it was
// asked to check.

#include "formatting/SpellChecker.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <vector>

class WordListSpellChecker : public SpellChecker
{
public:
    explicit WordListSpellChecker(QMap<QString, QStringList> lists, QString reason = {})
        : m_lists(std::move(lists))
        , m_reason(std::move(reason))
    {
    }

    QString unavailableReason() const override
    {
        if (!m_reason.isEmpty())
            return m_reason;
        return m_lists.isEmpty() ? QStringLiteral("Spelling is off: no dictionary is installed.") : QString();
    }
    QStringList languages() const override { return m_lists.keys(); }
    QString language() const override { return m_language; }
    bool setLanguage(const QString &tag) override
    {
        if (!m_lists.contains(tag))
            return false;
        m_language = tag;
        return true;
    }
    bool check(const QString &word) override
    {
        ++checks;
        if (m_language.isEmpty())
            return true;
        return m_lists.value(m_language).contains(word) || m_added.contains(word) || m_ignored.contains(word);
    }
    QStringList suggest(const QString &word) override
    {
        std::vector<std::pair<int, QString>> near;
        for (const QString &known : m_lists.value(m_language)) {
            const int distance = editDistance(word, known);
            if (distance <= 2)
                near.emplace_back(distance, known);
        }
        std::stable_sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList result;
        for (const auto &entry : near)
            result << entry.second;
        return result;
    }
    void add(const QString &word) override { m_added.insert(word); }
    void ignore(const QString &word) override { m_ignored.insert(word); }

    int checks = 0;

private:
    static int editDistance(const QString &a, const QString &b)
    {
        std::vector<int> row(b.size() + 1);
        for (qsizetype j = 0; j <= b.size(); ++j)
            row[j] = int(j);
        for (qsizetype i = 1; i <= a.size(); ++i) {
            int diagonal = row[0];
            row[0] = int(i);
            for (qsizetype j = 1; j <= b.size(); ++j) {
                const int above = row[j];
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        return row[b.size()];
    }

    QMap<QString, QStringList> m_lists;
    QString m_reason;
    QString m_language;
    QSet<QString> m_added;
    QSet<QString> m_ignored;
};
