#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWebEnginePage;
class QWebEngineView;

// The HTML document of the page shown in a browser, read and changed through
// the page's scripts. Every call is asynchronous and its callback runs exactly
// once on the user-interface thread, unless this object is destroyed first:
// with the result, or with a failure when there is no HTML document (nothing
// loaded, a non-HTML file), when the page goes away, or when the page does not
// answer in time. Only the top-level document is used; forms inside frames
// are not reached.
//
// The scripts run in an isolated world: the page's own scripts cannot replace
// the functions used, and names the page gives its forms ("forms", "body",
// "elements") do not hide the document's own properties.
class PageDocument : public QObject
{
    Q_OBJECT
public:
    // Follows whatever page the view shows at the time of each call.
    explicit PageDocument(QWebEngineView *view, QObject *parent = nullptr);
    explicit PageDocument(QWebEnginePage *page, QObject *parent = nullptr);

    // ok false: no HTML document, or it could not be read.
    using HtmlCallback = std::function<void(bool ok, const QString &html)>;

    // The body's outerHTML, and where its innerHTML lies in it: the browser
    // writes the outerHTML as the start tag, the innerHTML and "</body>", so
    // the page is handed over once for both. innerStart is -1 when the
    // outerHTML is not written that way (an XHTML body, say): the innerHTML
    // must then be read by itself.
    struct ScanText {
        QString outerHtml;
        qsizetype innerStart = -1;
        qsizetype innerLength = 0;
        QStringView innerHtml() const { return QStringView(outerHtml).mid(innerStart, innerLength); }
    };
    using ScanCallback = std::function<void(bool ok, const ScanText &text)>;
    // announceRun: an insertIntoMessageBox run whose box is then sent its
    // input and change events, after the page has been written out.
    void readBodyForScan(ScanCallback callback, quint64 announceRun = 0);

    // The message box found from the document as the scan of the written-out
    // page finds it (PageScan.h), without writing the page out: outcome Found
    // (its positions), NotFound, Unsure (a page the document walk does not
    // follow exactly: only the full scan can tell) or NoDocument.
    struct QuickInsert {
        enum Outcome { Found, NotFound, Unsure, NoDocument };
        Outcome outcome = NoDocument;
        int formIndex = -1;
        int elementIndex = -1;
        QString shape; // the answer of the inspect function
    };
    using QuickInsertCallback = std::function<void(const QuickInsert &insert)>;

    // Finds the message box that way and, when it is a text area or a text
    // input (whose new value leaves the page's markup unchanged), sets its
    // value at once, in the same script as inspectFunction (a script
    // function of one object {formIndex, elementIndex}, answering a string)
    // is run.
    // The box's input and change events wait for readBodyForScan with the
    // same run, so that the page written out is the page the box was found
    // in; undoInsert puts the box's old value back (the full scan chose
    // another). Outcome Found only when the value was set.
    void insertIntoMessageBox(quint64 run, const QString &value, const QString &inspectFunction,
                              QuickInsertCallback callback);
    void undoInsert(quint64 run);

    // What the page shows, for the posted-message check: the text of the
    // body outside form controls and editing surfaces, as the reader sees
    // it (markup removed, entities decoded, parts not displayed left out, a
    // space at each block's edge and line break), and the texts the text
    // areas, text inputs and editing surfaces (an editable element, an
    // editor's frame in design mode) hold. ok false: no HTML document.
    using ShownCallback = std::function<void(bool ok, const QString &visibleText, const QStringList &heldTexts)>;
    void readShownText(ShownCallback callback);

    // For a page whose composer is outside any form: writes the value into
    // the composer the user is looking at, the focused text area or editing
    // surface, or else the only one shown, and sends it the events the page
    // listens to (input and change; an editing surface gets the text as
    // typed text, which editors take in through their own input handling).
    // ok false: no document, or no such composer (none, or several shown and
    // none focused).
    void insertIntoComposer(const QString &value, std::function<void(bool ok)> callback);

    // The body's innerHTML.
    void readBodyInnerHtml(HtmlCallback callback);

    // Sets the value of control elementIndex of form formIndex (positions in
    // document.forms and in the form's element collection), then sends the
    // control bubbling "input" and "change" events so that page scripts bound
    // to it see the new text. The value reaches the page as data, never as
    // script text. false for no document, no such form or control,
    // or a control without a writable value.
    void setFormElementValue(int formIndex, int elementIndex, const QString &value,
                             std::function<void(bool ok)> callback);

    // Runs a fixed script in the page and hands over its result; answered
    // false when there is no page or no answer in time. worldId is a
    // QWebEngineScript world: the isolated ApplicationWorld, or MainWorld for
    // the few scripts that must reach the page's own objects (a rich-text
    // editor's programming interface). Values go into the script only as
    // data (a JSON argument, see pageScriptCall), never as script text.
    void runScript(const QString &script, quint32 worldId,
                   std::function<void(bool answered, const QVariant &result)> callback);

    // Where the keyboard focus is in the page: whether it is in a text field
    // (input, text area or editable element, never a frame) of the top-level
    // document itself, and that document's address. The focused element is
    // kept, out of the page's reach, for typeIntoCheckedField with the same
    // check number. ok false: no HTML document, or no answer.
    using FocusCallback = std::function<void(bool ok, bool topLevelField, const QString &documentUrl)>;
    void readFocusTarget(quint64 check, FocusCallback callback);

    // Types the text into the element readFocusTarget kept under check, in
    // one step with making sure that it still has the focus in the same
    // document: when the page moved the focus in between (to another field,
    // into a frame) or another document is shown, nothing is typed
    // (FocusMoved). The text is inserted as typing inserts it. A kept element
    // serves one typing.
    enum class TypeOutcome { Typed, FocusMoved, NotTyped };
    using TypeCallback = std::function<void(TypeOutcome outcome)>;
    void typeIntoCheckedField(quint64 check, const QString &text, TypeCallback callback);

    // Inserts the text into the focused text area of the top-level document
    // in one editing step (one input event, one undo step), as a paste does.
    // Elsewhere: the focus is not in such a text area (a frame, an input, an
    // editable element, no HTML document) and nothing was inserted; NoAnswer:
    // no answer in time, and the text may still arrive when the page gets to
    // it.
    enum class InsertOutcome { Inserted, Elsewhere, NoAnswer };
    using InsertCallback = std::function<void(InsertOutcome outcome)>;
    void insertIntoFocusedTextArea(const QString &text, InsertCallback callback);

    // How long a call waits for the page's answer (10 s unless changed).
    void setAnswerTimeout(int milliseconds) { m_answerTimeout = milliseconds; }

private:
    QWebEnginePage *currentPage() const;
    void runScript(const QString &script, std::function<void(bool answered, const QVariant &result)> callback);

    QPointer<QWebEngineView> m_view;
    QPointer<QWebEnginePage> m_page;
    int m_answerTimeout = 10000;
};
