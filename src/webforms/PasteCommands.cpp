#include "webforms/PasteCommands.h"

#include "formatting/Composer.h"
#include "ui/MessageBox.h"
#include "ui/ProgramInput.h"
#include "webforms/PageDocument.h"
#include "webforms/PasteTarget.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QScopeGuard>
#include <QWebEngineView>

namespace {

constexpr int userNameIndex = 1;
constexpr int passwordIndex = 2;

} // namespace

PasteCommands::PasteCommands(QWebEngineView *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_document(new PageDocument(view, this))
{
}

void PasteCommands::paste(int index, const QString &text, const QString &forumAddress)
{
    if (index < 0 || index > 3 || !m_view)
        return;
    // Giving the focus back to the browser returns it to the page element
    // that had it, the field the user clicked into before the command.
    m_view->setFocus(Qt::OtherFocusReason);
    // A page's text field holds LF line breaks.
    const QString typed = editorLineBreaks(text);
    if (typed.isEmpty())
        return;
    m_waiting.append({index, typed, forumAddress});
    typeNext();
}

void PasteCommands::typeNext()
{
    while (!m_checking && !m_waiting.isEmpty()) {
        const Typing next = m_waiting.takeFirst();
        if (next.index == userNameIndex || next.index == passwordIndex) {
            m_checking = true;
            checkPageThenType(next.index, next.text, next.forum);
            return;
        }
        typeIntoFocusedField(next.text);
    }
}

void PasteCommands::typeIntoFocusedField(const QString &text)
{
    if (!m_view)
        return;
    QWidget *input = m_view->focusProxy() ? m_view->focusProxy() : m_view.data();
    // One commit of the whole text: characters such as "+", "%", "~", "{"
    // or non-ASCII letters are inserted as they are, never read as key names
    // or modifiers. Posted, so the command returns before the page sees it.
    auto *commit = new QInputMethodEvent;
    commit->setCommitString(text);
    // The page takes the typing for the user's own: the browser is told it
    // is not, so nothing the page does in answer opens another program.
    announceProgramInput(m_view);
    QCoreApplication::postEvent(input, commit);
}

void PasteCommands::checkPageThenType(int index, const QString &text, const QString &forum)
{
    const QString what = index == passwordIndex ? QStringLiteral("password") : QStringLiteral("user name");
    m_document->readFocusTarget([this, text, forum, what](bool ok, bool topLevelField, const QString &url) {
        // Whatever the outcome, the commands behind this one go on.
        const auto next = qScopeGuard([this] {
            m_checking = false;
            typeNext();
        });
        if (!m_view)
            return;
        // The document answered for is the one now shown, or the answer is
        // stale (the page moved on in between).
        const QString shown = m_view->url().toString(QUrl::FullyEncoded);
        PasteTarget target{ok, topLevelField, ok ? url : shown};
        if (ok && QUrl(url).host() != m_view->url().host())
            target = {false, false, shown};
        const PasteVerdict verdict = judgePasteTarget(target, forum);
        if (verdict != PasteVerdict::Type) {
            if (!askQuestion(m_view->window(), pasteQuestion(verdict, what, target, forum)))
                return;
            if (!m_view)
                return;
            m_view->setFocus(Qt::OtherFocusReason);
        }
        typeIntoFocusedField(text);
    });
}
