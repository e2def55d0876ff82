#include "webforms/PasteCommands.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QWebEngineView>

PasteCommands::PasteCommands(QWebEngineView *view, Texts texts, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_texts(std::move(texts))
{
}

QString PasteCommands::typedText(const QString &text)
{
    QString typed;
    typed.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\r')) {
            typed.append(QLatin1Char('\n'));
            if (i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            typed.append(ch);
        }
    }
    return typed;
}

QString PasteCommands::textFor(int index) const
{
    const std::function<QString()> *source = nullptr;
    switch (index) {
    case 0: source = &m_texts.subject; break;
    case 1: source = &m_texts.userName; break;
    case 2: source = &m_texts.password; break;
    case 3: source = &m_texts.message; break;
    default: return {};
    }
    return *source ? (*source)() : QString();
}

void PasteCommands::paste(int index)
{
    if (index < 0 || index > 3 || !m_view)
        return;
    // Giving the focus back to the browser returns it to the page element
    // that had it, the field the user clicked into before the command.
    m_view->setFocus(Qt::OtherFocusReason);
    const QString text = typedText(textFor(index));
    QWidget *input = m_view->focusProxy() ? m_view->focusProxy() : m_view.data();
    if (text.isEmpty())
        return;
    // One commit of the whole text: characters such as "+", "%", "~", "{"
    // or non-ASCII letters are inserted as they are, never read as key names
    // or modifiers. Posted, so the command returns before the page sees it.
    auto *commit = new QInputMethodEvent;
    commit->setCommitString(text);
    QCoreApplication::postEvent(input, commit);
}
