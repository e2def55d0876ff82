#include "webforms/PasteCommands.h"

#include "formatting/Composer.h"
#include "kit/widgets/MessageBox.h"
#include "kit/widgets/ProgramInput.h"
#include "webforms/PageDocument.h"
#include "webforms/PasteTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QScopeGuard>
#include <QWebEngineScript>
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
        if (next.field == PasteField::Message) {
            m_checking = true;
            insertMessage(next.text);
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

namespace {

// A typed message is committed this many characters at a time (up to the
// next line end), with a look at the page in between.
constexpr qsizetype typingPart = 2048;

} // namespace

void PasteCommands::insertMessage(const QString &text)
{
    announceProgramInput(m_view);
    m_document->insertIntoFocusedTextArea(text, [this, text](PageDocument::InsertOutcome outcome) {
        if (outcome == PageDocument::InsertOutcome::Elsewhere && m_view) {
            typeMessageInParts(text);
            return;
        }
        // Inserted, or the page did not answer in time: it may still insert
        // the text when it gets to it, so nothing is typed as well.
        m_checking = false;
        typeNext();
    });
}

void PasteCommands::typeMessageInParts(const QString &text)
{
    m_typing = text;
    m_typed = 0;
    m_typingClock.start();
    m_typingShown = false;
    typeNextPart();
}

void PasteCommands::typeNextPart()
{
    // Each part is committed once the page has answered a look after the one
    // before, so the status bar follows the page; the parts arrive in order
    // either way. A part ends after a line break, never inside a character.
    const qsizetype size = m_typing.size();
    if (m_typed >= size || !m_view) {
        if (m_typingShown)
            Q_EMIT statusText(StatusPanel::Status, QStringLiteral("Message typed"));
        m_typing.clear();
        m_checking = false;
        typeNext();
        return;
    }
    qsizetype end = qMin(size, m_typed + typingPart);
    const qsizetype lineEnd = m_typing.indexOf(u'\n', end - 1);
    end = lineEnd < 0 ? size : lineEnd + 1;
    typeIntoFocusedField(m_typing.sliced(m_typed, end - m_typed));
    m_typed = end;
    if (end < size && m_typingClock.elapsed() >= m_progressDelay) {
        m_typingShown = true;
        Q_EMIT statusText(StatusPanel::Status,
                          QStringLiteral("Typing the message: %1%").arg(int(m_typed * 100 / size)));
    }
    m_document->runScript(QStringLiteral("1"), QWebEngineScript::ApplicationWorld,
                          [this](bool, const QVariant &) { typeNextPart(); });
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
