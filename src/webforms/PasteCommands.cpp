#include "webforms/PasteCommands.h"

#include "formatting/Composer.h"
#include "kit/widgets/MessageBox.h"
#include "kit/widgets/ProgramInput.h"
#include "webforms/PageDocument.h"
#include "webforms/PasteTarget.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QScopeGuard>
#include <QWebEngineView>

PasteCommands::PasteCommands(QWebEngineView *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_document(new PageDocument(view, this))
{
}

void PasteCommands::paste(PasteField field, const QString &text, const QString &forumAddress)
{
    switch (field) {
    case PasteField::Subject:
    case PasteField::UserName:
    case PasteField::Password:
    case PasteField::Message:
        break;
    default:
        return;
    }
    if (!m_view)
        return;
    // Giving the focus back to the browser returns it to the page element
    // that had it, the field the user clicked into before the command.
    m_view->setFocus(Qt::OtherFocusReason);
    // A page's text field holds LF line breaks.
    const QString typed = editorLineBreaks(text);
    if (typed.isEmpty())
        return;
    m_waiting.append({field, typed, forumAddress});
    typeNext();
}

void PasteCommands::typeNext()
{
    while (!m_checking && !m_waiting.isEmpty()) {
        const Typing next = m_waiting.takeFirst();
        if (next.field == PasteField::UserName || next.field == PasteField::Password) {
            m_checking = true;
            checkPageThenType(next.field, next.text, next.forum);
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

void PasteCommands::checkPageThenType(PasteField field, const QString &text, const QString &forum)
{
    const QString what = field == PasteField::Password ? QStringLiteral("password") : QStringLiteral("user name");
    const quint64 check = ++m_checks;
    m_document->readFocusTarget(check, [this, check, text, forum, what](bool ok, bool topLevelField,
                                                                      const QString &url) {
        // Whatever the outcome, the commands behind this one go on once it
        // is over.
        auto finish = qScopeGuard([this] {
            m_checking = false;
            typeNext();
        });
        if (!m_view)
            return;
        // Judged by the document that answered, the one typed into below.
        const PasteTarget target{ok, topLevelField, ok ? url : m_view->url().toString(QUrl::FullyEncoded)};
        const PasteVerdict verdict = judgePasteTarget(target, forum);
        if (verdict == PasteVerdict::Unencrypted) {
            showMessageBox(m_view->window(), pasteQuestion(verdict, what, target, forum));
            return;
        }
        if (verdict != PasteVerdict::Type) {
            if (!askQuestion(m_view->window(), pasteQuestion(verdict, what, target, forum)) || !m_view)
                return;
            m_view->setFocus(Qt::OtherFocusReason);
            if (verdict == PasteVerdict::NotInPage || verdict == PasteVerdict::Unchecked) {
                // Agreed to type where no page script reaches (a frame, a page
                // without an HTML document): as keystrokes, as any text.
                typeIntoFocusedField(text);
                return;
            }
        }
        // Typed into the field that was checked, or nowhere: a page that
        // moves the focus after the check (into a frame of another site,
        // say) finds nothing typed.
        finish.dismiss();
        announceProgramInput(m_view);
        m_document->typeIntoCheckedField(check, text, [this, what](PageDocument::TypeOutcome outcome) {
            if (m_view && outcome != PageDocument::TypeOutcome::Typed) {
                showMessageBox(m_view->window(),
                               outcome == PageDocument::TypeOutcome::FocusMoved
                                   ? QStringLiteral("The page moved the keyboard focus before the %1 was typed, so "
                                                    "it was not typed. Click into the field and paste again.")
                                         .arg(what)
                                   : QStringLiteral("The page did not take the %1.").arg(what));
            }
            m_checking = false;
            typeNext();
        });
    });
}
