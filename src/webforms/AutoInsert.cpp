#include "webforms/AutoInsert.h"

#include "kit/widgets/MessageBox.h"
#include "webforms/EditorFill.h"
#include "webforms/PageDocument.h"
#include "webforms/PageScan.h"

#include <QUrl>
#include <QWebEngineView>

#include <memory>
#include <utility>

AutoInsert::AutoInsert(QWebEngineView *browser, QWidget *messageBoxParent, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
    , m_messageBoxParent(messageBoxParent)
    , m_document(new PageDocument(browser, this))
    , m_editorFill(new EditorFill(m_document, this))
    , m_check([this] { Q_EMIT postedMessageSeen(); })
{
    if (browser)
        connect(browser, &QWebEngineView::loadStarted, this, [this] { ++m_pagesBegun; });
}

AutoInsert::~AutoInsert() = default;

// One click's insertion: the quick answer (the box found from the document
// and filled at once) and the page written out after it, for the work file
// and the full scan that has the last word.
struct AutoInsert::Run {
    quint64 id = 0;
    QString text;
    QList<LinkSpan> links; // the conversion's links in text
    QString typed; // the message as the user typed it
    QUrl url; // the page shown at the click
    bool quickAnswered = false;
    PageDocument::QuickInsert quick;
    bool pageAnswered = false;
    bool pageOk = false;
    PageDocument::ScanText page;
    bool reported = false; // autoInsertFinished already emitted
};

void AutoInsert::insert(const QString &text, const QString &typedMessage, const QList<LinkSpan> &links)
{
    auto run = std::make_shared<Run>();
    run->id = ++m_runs;
    run->text = text;
    run->links = links;
    run->typed = typedMessage;
    run->url = m_browser ? m_browser->url() : QUrl();
    // The browser finds the box and sets its value in one script; the page is
    // written out by the next script, which the browser runs right after it,
    // and the box's input and change events follow the writing. So the click
    // waits only for the first, and the work file still holds the page the
    // box was found in (a new value in a text area or a text input does not
    // change the markup). The document is a child of this object: its
    // callbacks never outlive it.
    m_document->insertIntoMessageBox(run->id, run->text, EditorFill::inspectFunction(),
                                     [this, run](const PageDocument::QuickInsert &quick) {
                                         run->quickAnswered = true;
                                         run->quick = quick;
                                         quickAnswered(run);
                                     });
    m_document->readBodyForScan(
        [this, run](bool ok, const PageDocument::ScanText &page) {
            run->pageAnswered = true;
            // A page the browser has moved on to is not the page the box was
            // found in.
            run->pageOk = ok && m_browser && m_browser->url() == run->url;
            run->page = page;
            if (run->quickAnswered)
                scanPage(run);
        },
        run->id);
}

void AutoInsert::quickAnswered(const std::shared_ptr<Run> &run)
{
    if (run->quick.outcome == PageDocument::QuickInsert::Found) {
        m_check.arm(run->text, run->typed, run->url);
        // A visible text area: done. A hidden one waits for the scan, then
        // its editor is filled.
        const QString &shape = run->quick.shape;
        if (shape != QLatin1StringView("hidden") && shape != QLatin1StringView("surface")) {
            run->reported = true;
            Q_EMIT autoInsertFinished(true);
        }
    }
    if (run->pageAnswered)
        scanPage(run);
}

void AutoInsert::scanPage(const std::shared_ptr<Run> &run)
{
    if (!run->pageOk) {
        finishRun(run, -1, -1);
        return;
    }
    QString workText;
    const int formIndex = findMessageFormInPass(run->page.outerHtml, ScanPass::OuterHtml, &workText);
    if (formIndex >= 0) {
        finishRun(run, formIndex, findMessageElementIn(workText, formIndex));
        return;
    }
    if (run->page.innerStart >= 0) {
        scanInnerHtml(run, run->page.innerHtml());
        return;
    }
    m_document->readBodyInnerHtml([this, run](bool ok, const QString &innerHtml) {
        if (!ok) {
            finishRun(run, -1, -1);
            return;
        }
        scanInnerHtml(run, innerHtml);
    });
}

void AutoInsert::scanInnerHtml(const std::shared_ptr<Run> &run, QStringView innerHtml)
{
    QString workText;
    const int formIndex = findMessageFormInPass(innerHtml, ScanPass::InnerHtml, &workText);
    finishRun(run, formIndex, formIndex >= 0 ? findMessageElementIn(workText, formIndex) : -1);
}

void AutoInsert::finishRun(const std::shared_ptr<Run> &run, int formIndex, int elementIndex)
{
    Q_EMIT workFileWritten();
    const PageDocument::QuickInsert &quick = run->quick;
    const bool quickSet = quick.outcome == PageDocument::QuickInsert::Found;
    // A page that could not be written out after the box was filled (it went
    // away, or did not answer) leaves the box as it was filled.
    const bool agreed = quick.formIndex == formIndex && quick.elementIndex == elementIndex;
    if (quickSet && (agreed || !run->pageOk)) {
        if (!run->reported)
            fillEditor(formIndex, elementIndex, run);
        return;
    }
    // The scan of the written-out page has the last word: a box filled from
    // the document that the scan does not choose gets its old value back.
    // The box is then filled as the scan says, or the failure is shown, even
    // when the quick fill was reported already.
    if (quickSet) {
        qWarning("auto-insert: the document walk chose box %d of form %d, the page scan box %d of form %d",
                 quick.elementIndex, quick.formIndex, elementIndex, formIndex);
        m_document->undoInsert(run->id);
    }
    if (run->pageOk && formIndex < 0) {
        // No form holds a message box: the page may compose outside any.
        insertIntoComposer(run);
        return;
    }
    if (!run->pageOk || formIndex < 0 || elementIndex < 0) {
        reportFailure();
        return;
    }
    insertIntoForm(formIndex, elementIndex, run);
}

void AutoInsert::insertIntoForm(int formIndex, int elementIndex, const std::shared_ptr<Run> &run)
{
    const QString text = run->text;
    m_document->setFormElementValue(formIndex, elementIndex, text, [this, formIndex, elementIndex, run, text](bool ok) {
        // A message box was found: the next pages are watched for the post
        // even when the value could not be set.
        m_check.arm(text, run->typed, run->url);
        if (!ok) {
            reportFailure();
            return;
        }
        // A rich-text editor in place of the text area would send its own
        // (empty) content on submit.
        m_editorFill->fill(formIndex, elementIndex, text, run->links,
                           [this](EditorFill::Outcome outcome) { reportEditorOutcome(outcome); });
    });
}

void AutoInsert::insertIntoComposer(const std::shared_ptr<Run> &run)
{
    m_document->insertIntoComposer(run->text, [this, run](bool ok) {
        if (!ok) {
            reportFailure();
            return;
        }
        m_check.arm(run->text, run->typed, run->url);
        Q_EMIT autoInsertFinished(true);
    });
}

void AutoInsert::armForPastedMessage(const QString &text, const QString &typedMessage)
{
    m_check.arm(text, typedMessage, m_browser ? m_browser->url() : QUrl());
}

void AutoInsert::fillEditor(int formIndex, int elementIndex, const std::shared_ptr<Run> &run)
{
    m_editorFill->fillInspected(run->quick.shape, formIndex, elementIndex, run->text, run->links,
                                [this](EditorFill::Outcome outcome) { reportEditorOutcome(outcome); });
}

void AutoInsert::reportEditorOutcome(EditorFill::Outcome outcome)
{
    if (outcome == EditorFill::Outcome::Failed)
        reportFailure();
    else if (outcome == EditorFill::Outcome::UnknownEditor)
        reportUnknownEditor();
    else
        Q_EMIT autoInsertFinished(true);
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
    const QUrl examined = m_browser ? m_browser->url() : QUrl();
    const quint64 check = m_check.downloadCompleted(examined);
    if (check == 0)
        return;
    // "Watch This Post" takes the page shown when it runs; when the browser
    // has already moved on to another page, that is not the page examined,
    // and the new page gets its own check. A forum's script that tidies the
    // address of the page it shows (NodeBB drops a thread's page number) has
    // not moved on: no other page comes, and the thread would never be
    // watched.
    const quint64 page = m_pagesBegun;
    m_document->readShownText([this, check, page](bool ok, const QString &visibleText, const QStringList &held) {
        const bool samePage = m_browser && m_pagesBegun == page;
        m_check.pageRead(check, ok && samePage, ShownPage{visibleText, held});
        Q_EMIT postedMessageChecked();
    });
}

void AutoInsert::armPostedMessageCheck(const QString &threadAddress)
{
    m_check.rearm(QUrl(threadAddress));
}
