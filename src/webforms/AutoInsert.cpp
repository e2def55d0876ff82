#include "webforms/AutoInsert.h"

#include "ui/MessageBox.h"
#include "webforms/EditorFill.h"
#include "webforms/PageDocument.h"
#include "webforms/PageScan.h"

#include <QUrl>
#include <QWebEngineView>

#include <utility>

AutoInsert::AutoInsert(QWebEngineView *browser, QWidget *messageBoxParent, std::function<QString()> outgoingMessage,
                       std::function<void()> watchThisPost, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
    , m_messageBoxParent(messageBoxParent)
    , m_outgoingMessage(std::move(outgoingMessage))
    , m_document(new PageDocument(browser, this))
    , m_editorFill(new EditorFill(m_document, this))
    , m_check(std::move(watchThisPost))
{
}

AutoInsert::~AutoInsert() = default;

void AutoInsert::autoInsertMessage()
{
    // The message as it is at the click.
    const QString text = m_outgoingMessage ? m_outgoingMessage() : QString();
    // The document is a child of this object: its callbacks never outlive it.
    // The page is read once: the innerHTML for the second pass lies inside
    // the outerHTML. Only a body the browser does not write that way has its
    // innerHTML read by itself, and only when the first pass finds nothing.
    m_document->readBodyForScan([this, text](bool ok, const PageDocument::ScanText &page) {
        if (!ok) {
            reportFailure();
            return;
        }
        QString workText;
        const int formIndex = findMessageFormInPass(page.outerHtml, ScanPass::OuterHtml, &workText);
        if (formIndex >= 0) {
            insertIntoForm(formIndex, workText, text);
            return;
        }
        if (page.innerStart >= 0) {
            scanInnerHtml(page.innerHtml(), text);
            return;
        }
        m_document->readBodyInnerHtml([this, text](bool ok, const QString &innerHtml) {
            if (!ok) {
                reportFailure();
                return;
            }
            scanInnerHtml(innerHtml, text);
        });
    });
}

void AutoInsert::scanInnerHtml(QStringView innerHtml, const QString &text)
{
    QString workText;
    const int formIndex = findMessageFormInPass(innerHtml, ScanPass::InnerHtml, &workText);
    if (formIndex < 0) {
        reportFailure();
        return;
    }
    insertIntoForm(formIndex, workText, text);
}

void AutoInsert::insertIntoForm(int formIndex, QStringView workText, const QString &text)
{
    const int elementIndex = findMessageElementIn(workText, formIndex);
    if (elementIndex < 0) {
        reportFailure();
        return;
    }
    m_document->setFormElementValue(formIndex, elementIndex, text, [this, formIndex, elementIndex, text](bool ok) {
        // A message box was found: the next pages are watched for the post
        // even when the value could not be set.
        m_check.arm(text);
        if (!ok) {
            reportFailure();
            return;
        }
        // A rich-text editor in place of the text area would send its own
        // (empty) content on submit.
        m_editorFill->fill(formIndex, elementIndex, text, [this](EditorFill::Outcome outcome) {
            if (outcome == EditorFill::Outcome::Failed)
                reportFailure();
            else if (outcome == EditorFill::Outcome::UnknownEditor)
                reportUnknownEditor();
            else
                Q_EMIT autoInsertFinished(true);
        });
    });
}

void AutoInsert::reportUnknownEditor()
{
    showMessageBox(m_messageBoxParent,
                   QStringLiteral("This page uses an editor that cannot be filled automatically.  Your message is "
                                  "in the page's hidden text box but not in the editor: click within the editor "
                                  "and use Paste Message instead."),
                   QStringLiteral("Auto-Insert"));
    Q_EMIT autoInsertFinished(false);
}

void AutoInsert::reportFailure()
{
    showMessageBox(m_messageBoxParent, QStringLiteral("Could not auto-insert your message.  Try pasting instead."),
                   QStringLiteral("Auto-Insert Error"));
    Q_EMIT autoInsertFinished(false);
}

void AutoInsert::checkPostedMessage()
{
    const quint64 check = m_check.downloadCompleted();
    if (check == 0)
        return;
    const QUrl examined = m_browser ? m_browser->url() : QUrl();
    m_document->readBodyHtml([this, check, examined](bool ok, const QString &outerHtml, const QString &innerHtml) {
        // "Watch This Post" takes the page shown when it runs; when the
        // browser has already moved on, that is not the page examined, and
        // the new page gets its own check.
        const bool samePage = m_browser && m_browser->url() == examined;
        if (ok && samePage)
            m_check.pageRead(check, true, postedMessagePage(outerHtml, innerHtml));
        else
            m_check.pageRead(check, false, {});
        Q_EMIT postedMessageChecked();
    });
}

void AutoInsert::armPostedMessageCheck()
{
    m_check.rearm();
}
