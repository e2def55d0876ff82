#include "ui/main/SpellingMenu.h"

#include "formatting/ComposerSpelling.h"

#include <QAction>
#include <QActionGroup>
#include <QLocale>
#include <QMenu>

namespace {

// "English (United States) - en_US"; the tag alone for a tag Qt does not know.
QString languageCaption(const QString &tag)
{
    const QLocale locale(tag);
    if (locale.language() == QLocale::C)
        return tag;
    QString name = QLocale::languageToString(locale.language());
    if (tag.contains(u'_'))
        name += QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + u')';
    return name + QStringLiteral(" - ") + tag;
}

} // namespace

void addSpellingEntries(QMenu *menu, ComposerSpelling *spelling, const QString &word,
                        std::function<void(const QString &)> replace)
{
    QAction *first = menu->actions().value(0);
    const QStringList suggestions = spelling->suggestions(word);
    QList<QAction *> entries;
    for (const QString &suggestion : suggestions) {
        auto *action = new QAction(suggestion, menu);
        QObject::connect(action, &QAction::triggered, menu, [replace, suggestion] { replace(suggestion); });
        entries << action;
    }
    if (suggestions.isEmpty()) {
        auto *none = new QAction(QStringLiteral("(no suggestions)"), menu);
        none->setEnabled(false);
        entries << none;
    }
    auto *add = new QAction(QStringLiteral("Add to Dictionary"), menu);
    QObject::connect(add, &QAction::triggered, spelling, [spelling, word] { spelling->addToDictionary(word); });
    auto *ignore = new QAction(QStringLiteral("Ignore"), menu);
    QObject::connect(ignore, &QAction::triggered, spelling, [spelling, word] { spelling->ignore(word); });
    entries << add << ignore;
    menu->insertActions(first, entries);
    if (first)
        menu->insertSeparator(first);
}

SpellingMenu::SpellingMenu(QMenu *menu, ComposerSpelling *spelling)
    : QObject(menu)
    , m_spelling(spelling)
{
    menu->addSeparator();
    checkSpelling = menu->addAction(QStringLiteral("Check Spelling"));
    checkSpelling->setObjectName(QStringLiteral("checkSpelling"));
    checkSpelling->setCheckable(true);
    connect(checkSpelling, &QAction::triggered, m_spelling, [this](bool on) { m_spelling->setSwitchedOn(on); });
    languageMenu = menu->addMenu(QStringLiteral("Language"));
    languageMenu->setObjectName(QStringLiteral("languageMenu"));
    reason = menu->addAction(QString());
    reason->setObjectName(QStringLiteral("spellingOffReason"));
    reason->setEnabled(false);
    connect(m_spelling, &ComposerSpelling::changed, this, &SpellingMenu::refresh);
    refresh();
}

void SpellingMenu::refresh()
{
    const QString why = m_spelling->unavailableReason();
    checkSpelling->setChecked(m_spelling->switchedOn());
    checkSpelling->setEnabled(why.isEmpty());
    reason->setText(why);
    reason->setVisible(!why.isEmpty());

    languageMenu->clear();
    delete m_languages;
    const QStringList tags = m_spelling->languages();
    languageMenu->setEnabled(!tags.isEmpty());
    m_languages = new QActionGroup(languageMenu);
    for (const QString &tag : tags) {
        QAction *action = languageMenu->addAction(languageCaption(tag));
        action->setData(tag);
        action->setCheckable(true);
        action->setChecked(tag == m_spelling->language());
        m_languages->addAction(action);
        connect(action, &QAction::triggered, m_spelling, [this, tag] { m_spelling->chooseLanguage(tag); });
    }
}
