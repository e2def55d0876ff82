#pragma once

#include "webforms/EditorFill.h"
#include "webforms/PostedMessageCheck.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class PageDocument;
class QWebEngineView;
class QWidget;

// "Auto-Insert": writes the converted message into the message box of the
// posting page shown in the main browser, and afterwards watches the next
// downloads for the page that shows the posted message.
class AutoInsert : public QObject
{
    Q_OBJECT
public:
    // browser: WebBrowser1.
    AutoInsert(QWebEngineView *browser, QWidget *messageBoxParent, QObject *parent = nullptr);
    ~AutoInsert() override;

    QString pendingPostText() const { return m_check.pendingPostText(); }
    const PostedMessageWords &postedMessageWords() const { return m_check.words(); }
    int pendingPostChecks() const { return m_check.pendingPostChecks(); }
    // Downloads whose page is still being read or waits for an earlier one.
    int postedMessageChecksInFlight() const { return m_check.checksInFlight(); }

    PageDocument *document() const { return m_document; }

public Q_SLOTS:
    // The "Auto-Insert" button and the Tools menu's "Auto &Insert", with the
    // converted outgoing text (the body, CR LF, CR LF, converted with the
    // selector's template) and the body as the user typed it, as they are
    // at the click; links: where the conversion wrote its links in text (the
    // only ones a rich-text editor gets as links). Asynchronous:
    // autoInsertFinished() reports the outcome.
    void insert(const QString &text, const QString &typedMessage, const QList<LinkSpan> &links);
    // Run on every completed download of the main browser, after the address
    // box and the status bar have been updated.
    void checkPostedMessage();
    // Four more checks for the text last inserted (a watched thread opened):
    // pages of the thread's site are examined (of the insertion's site when
    // no address is given).
    void armPostedMessageCheck(const QString &threadAddress = {});
    // "Paste Message" typed the converted text into the page shown: its
    // next pages are watched for the post as after an insertion.
    void armForPastedMessage(const QString &text, const QString &typedMessage);

Q_SIGNALS:
    // inserted: the message is in the page's message box (or its editor);
    // otherwise a message box has told the user why not. Reported as soon as
    // the box found from the document holds the message; in the rare case
    // that the scan of the written-out page then chooses another box, the
    // message is moved there and the outcome reported once more.
    void autoInsertFinished(bool inserted);
    // A completed download's page has been judged by the posted-message check.
    void postedMessageChecked();
    // The page of an insertion has been written to htmltemp.txt (or could
    // not be read) and the scan of it has confirmed or corrected the box.
    void workFileWritten();
    // A page after the insertion shows the posted message: it is the thread
    // to watch ("Watch This Post").
    void postedMessageSeen();

private:
    struct Run;
    void quickAnswered(const std::shared_ptr<Run> &run);
    void scanPage(const std::shared_ptr<Run> &run);
    void scanInnerHtml(const std::shared_ptr<Run> &run, QStringView innerHtml);
    void finishRun(const std::shared_ptr<Run> &run, int formIndex, int elementIndex);
    void insertIntoForm(int formIndex, int elementIndex, const std::shared_ptr<Run> &run);
    void insertIntoComposer(const std::shared_ptr<Run> &run);
    void fillEditor(int formIndex, int elementIndex, const std::shared_ptr<Run> &run);
    void reportEditorOutcome(EditorFill::Outcome outcome);
    void reportFailure();
    void reportUnknownEditor();

    QPointer<QWebEngineView> m_browser;
    QPointer<QWidget> m_messageBoxParent;
    PageDocument *m_document = nullptr;
    EditorFill *m_editorFill = nullptr;
    PostedMessageCheck m_check;
    quint64 m_runs = 0;
    // Pages the browser began to load; a script changing the address of the
    // page it is on begins none.
    quint64 m_pagesBegun = 0;
};
