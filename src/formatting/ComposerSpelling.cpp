#include "formatting/ComposerSpelling.h"

#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "formatting/EnchantSpellChecker.h"

#include <algorithm>

namespace {

SpellCheckerFactory &factoryInUse()
{
    static SpellCheckerFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<SpellChecker> makeSpellChecker()
{
    if (const SpellCheckerFactory &factory = factoryInUse())
        return factory();
    return std::make_unique<EnchantSpellChecker>();
}

void setSpellCheckerFactory(SpellCheckerFactory factory)
{
    factoryInUse() = std::move(factory);
}

QStringList languageChoices(QStringList tags)
{
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    QStringList choices;
    for (const QString &tag : std::as_const(tags)) {
        const qsizetype hyphen = tag.indexOf(u'-');
        if (hyphen > 0 && std::binary_search(tags.cbegin(), tags.cend(), tag.left(hyphen)))
            continue;
        choices << tag;
    }
    return choices;
}

QString startLanguage(const QString &remembered, const QString &desktopLocale, const QStringList &installed)
{
    if (installed.isEmpty())
        return QString();
    if (!remembered.isEmpty() && installed.contains(remembered))
        return remembered;
    // "de_DE.UTF-8@euro" names the dictionary "de_DE".
    QString desktop = desktopLocale.section(u'.', 0, 0).section(u'@', 0, 0);
    if (installed.contains(desktop))
        return desktop;
    const QString languagePart = desktop.section(u'_', 0, 0);
    if (!languagePart.isEmpty() && languagePart != QLatin1String("C")) {
        if (languagePart == QLatin1String("en") && installed.contains(QStringLiteral("en_US")))
            return QStringLiteral("en_US");
        for (const QString &tag : installed) {
            if (tag == languagePart || tag.startsWith(languagePart + u'_'))
                return tag;
        }
    }
    // "C" and "POSIX" desktops, and languages without a dictionary.
    if (installed.contains(QStringLiteral("en_US")))
        return QStringLiteral("en_US");
    return installed.first();
}

ComposerSpelling::ComposerSpelling(std::unique_ptr<SpellChecker> checker, QObject *parent)
    : QObject(parent)
    , m_checker(std::move(checker))
{
}

ComposerSpelling::~ComposerSpelling() = default;

void ComposerSpelling::loadSettings(const QString &desktopLocale)
{
    using namespace SettingsKeys;
    m_switchedOn = readSetting(settingsSection, checkSpelling, QStringLiteral("1")) != QLatin1String("0");
    const QString tag = startLanguage(readSetting(settingsSection, spellingLanguage, QString()), desktopLocale,
                                      m_checker->languages());
    m_dictionaryOpen = !tag.isEmpty() && m_checker->setLanguage(tag);
    m_known.clear();
    Q_EMIT changed();
}

QString ComposerSpelling::unavailableReason() const
{
    const QString reason = m_checker->unavailableReason();
    if (!reason.isEmpty() || m_dictionaryOpen)
        return reason;
    return QStringLiteral("Spelling is off: the dictionary could not be opened.");
}

void ComposerSpelling::setSwitchedOn(bool on)
{
    if (on == m_switchedOn)
        return;
    m_switchedOn = on;
    writeSetting(SettingsKeys::settingsSection, SettingsKeys::checkSpelling,
                 on ? QStringLiteral("1") : QStringLiteral("0"));
    Q_EMIT changed();
}

bool ComposerSpelling::active() const
{
    return m_switchedOn && m_dictionaryOpen;
}

QStringList ComposerSpelling::languages() const
{
    return m_checker->languages();
}

QString ComposerSpelling::language() const
{
    return m_dictionaryOpen ? m_checker->language() : QString();
}

bool ComposerSpelling::chooseLanguage(const QString &tag)
{
    if (!m_checker->setLanguage(tag))
        return false;
    m_dictionaryOpen = true;
    m_known.clear();
    writeSetting(SettingsKeys::settingsSection, SettingsKeys::spellingLanguage, tag);
    Q_EMIT changed();
    return true;
}

bool ComposerSpelling::isMisspelled(const QString &word)
{
    if (!active())
        return false;
    auto it = m_known.constFind(word);
    if (it == m_known.constEnd())
        it = m_known.insert(word, m_checker->check(word));
    return !it.value();
}

QList<WordSpan> ComposerSpelling::misspelledWords(QStringView line)
{
    QList<WordSpan> result;
    if (!active())
        return result;
    const QList<WordSpan> words = checkableWords(line);
    for (const WordSpan &span : words) {
        if (isMisspelled(line.sliced(span.start, span.length).toString()))
            result.append(span);
    }
    return result;
}

QStringList ComposerSpelling::suggestions(const QString &word, int max)
{
    if (!active())
        return {};
    return m_checker->suggest(word).mid(0, max);
}

void ComposerSpelling::addToDictionary(const QString &word)
{
    m_checker->add(word);
    m_known.insert(word, true);
    Q_EMIT changed();
}

void ComposerSpelling::ignore(const QString &word)
{
    m_checker->ignore(word);
    m_known.insert(word, true);
    Q_EMIT changed();
}
