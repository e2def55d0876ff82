#include "webforms/PageDocument.h"

#include "webforms/PageScripts.h"

#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <utility>

namespace {

enum BodyPart { OuterHtml = 1, InnerHtml = 2 };

// Shared by the scripts: the document's and elements' own getters, taken
// from the prototypes so that a form named "forms" or a control named
// "elements" cannot stand in for them (get reads one value, getter makes a
// reader for walking many nodes), and the test for an HTML document.
const QString &scriptPrelude()
{
    static const QString text = pageScript("prelude");
    return text;
}

QString readBodyScript(int parts)
{
    return QLatin1StringView("(function () { try {") + scriptPrelude()
        + QLatin1StringView(R"JS(
    var body = get(Document.prototype, 'body', document);
    if (!body)
        return null;
    return [)JS")
        + QLatin1StringView((parts & OuterHtml) ? "get(Element.prototype, 'outerHTML', body)" : "''")
        + QLatin1StringView(", ")
        + QLatin1StringView((parts & InnerHtml) ? "get(Element.prototype, 'innerHTML', body)" : "''")
        + QLatin1StringView("];\n} catch (e) { return null; } })()");
}

// The outerHTML, and the length of the body's start tag as the serializer
// writes it, from a childless copy of the body ("<body ...></body>"); -1 when
// the outerHTML does not consist of that start tag, the children and
// "</body>", and for an XHTML document, whose innerHTML writes the namespace
// into each child again.
const QString &scanTextScript()
{
    static const QString text = pageScript("scan-text");
    return text;
}

// Where the message of the last insertion waits for its input and change
// events (sent once the page has been written out, so that the written page
// is the one the insertion found) and keeps the box's old value in case the
// full scan chooses another box: a variable of the isolated world, out of
// the page's reach.
constexpr char pendingInsert[] = "window.__quorvantPendingInsert";

// Sends a control bubbling "input" and "change" events, so that page scripts
// bound to it see the new text.
const QString &announceFunction()
{
    static const QString text = pageScript("announce");
    return text;
}

QString setValueScript(int formIndex, int elementIndex, const QString &value)
{
    return QLatin1StringView("(function () { try {") + scriptPrelude()
        + QLatin1StringView("    var formIndex = ") + QString::number(formIndex)
        + QLatin1StringView(";\n    var elementIndex = ") + QString::number(elementIndex)
        + QLatin1StringView(";\n    var value = ") + PageDocument::scriptStringLiteral(value)
        + QLatin1StringView(R"JS(;
    var form = HTMLCollection.prototype.item.call(get(Document.prototype, 'forms', document), formIndex);
    if (!form)
        return false;
    var control = HTMLCollection.prototype.item.call(get(HTMLFormElement.prototype, 'elements', form), elementIndex);
    if (!control || !('value' in control))
        return false;
    control.value = value;
    control.dispatchEvent(new Event('input', { bubbles: true }));
    control.dispatchEvent(new Event('change', { bubbles: true }));
    return true;
} catch (e) { return false; } })())JS");
}

QString pendingPrefix(quint64 run)
{
    return QLatin1StringView("var pending = ") + QLatin1StringView(pendingInsert) + QLatin1StringView(";\n    var run = ")
        + QString::number(run) + QLatin1StringView(";\n    var announce = ") + announceFunction()
        + QLatin1StringView(";\n");
}

QString insertScript(quint64 run, const QString &value, const QString &inspectFunction)
{
    return QLatin1StringView("(function () { try {") + scriptPrelude()
        + messageBoxWalk() + QLatin1StringView("    var value = ")
        + PageDocument::scriptStringLiteral(value) + QLatin1StringView(";\n    var run = ") + QString::number(run)
        + QLatin1StringView(";\n    var inspect = ") + inspectFunction + QLatin1StringView(R"JS(;
    if (found === null)
        return null;
    if (found === 'unsure' || found[0] < 0 || found[1] < 0)
        return [found === 'unsure' ? 'unsure' : 'none'];
    var form = HTMLCollection.prototype.item.call(get(Document.prototype, 'forms', document), found[0]);
    var control = form && HTMLCollection.prototype.item.call(get(HTMLFormElement.prototype, 'elements', form), found[1]);
    // Only a box whose new value leaves the page's markup as it was is
    // filled before the page is written out; any other control, and any
    // failure, is left to the full scan.
    var markupKept = control instanceof HTMLTextAreaElement
        || (control instanceof HTMLInputElement
            && ['hidden', 'submit', 'image', 'reset', 'button', 'checkbox', 'radio', 'file']
                   .indexOf(get(HTMLInputElement.prototype, 'type', control)) < 0);
    if (!markupKept)
        return ['unsure'];
    // Asked before the value is set: the new text does not change where the
    // box is shown, and the page's layout is still up to date.
    var shape = inspect(found[0], found[1]);
    var old = control.value;
    control.value = value;
    )JS") + QLatin1StringView(pendingInsert)
        + QLatin1StringView(R"JS( = { run: run, control: control, old: old, announced: false };
    return ['set', found[0], found[1], shape];
} catch (e) { return null; } })())JS");
}


QString undoInsertScript(quint64 run)
{
    return QLatin1StringView("(function () { try {\n    ") + pendingPrefix(run) + QLatin1StringView(R"JS(
    if (!pending || pending.run !== run)
        return false;
    )JS") + QLatin1StringView(pendingInsert)
        + QLatin1StringView(R"JS( = null;
    pending.control.value = pending.old;
    announce(pending.control);
    return true;
} catch (e) { return false; } })())JS");
}

// The text the page shows and the texts its controls hold (see
// readShownText). Hidden subtrees (display: none) are skipped; a frame's
// document counts only as an editing surface.
const QString &shownTextScript()
{
    static const QString text = pageScript("shown-text");
    return text;
}

// The composer outside a form (see insertIntoComposer).
const QString &composerScript()
{
    static const QString text = pageScript("composer");
    return text;
}

// The focused element, followed into open shadow trees.
const QString &focusedElementScript()
{
    static const QString text = pageScript("focused-element");
    return text;
}

// Where the element readFocusTarget found is kept for the typing that
// follows, in the isolated world, out of the page's reach.
constexpr char focusTarget[] = "window.__quorvantFocusTarget";

// The focused element and whether it is a text field of this document. A
// frame of any kind holding the focus is never one, even inside an editable
// region or a page in design mode (where every element is editable): what is
// typed there goes to the frame's document. A closed shadow tree hiding the
// focus leaves an element that is no text field.
QString focusTargetScript(quint64 check)
{
    return QLatin1StringView("(function () { try {") + scriptPrelude()
        + focusedElementScript() + QLatin1StringView(R"JS(
    var field = false;
    if (active instanceof HTMLIFrameElement || active instanceof HTMLFrameElement
        || active instanceof HTMLObjectElement || active instanceof HTMLEmbedElement) {
        field = false;
    } else if (active instanceof HTMLTextAreaElement) {
        field = true;
    } else if (active instanceof HTMLInputElement) {
        var kind = get(HTMLInputElement.prototype, 'type', active);
        field = ['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset',
                 'submit'].indexOf(kind) < 0;
    } else if (active instanceof HTMLElement) {
        field = get(HTMLElement.prototype, 'isContentEditable', active) === true;
    }
    )JS") + QLatin1StringView(focusTarget)
        + QLatin1StringView(" = { check: ") + QString::number(check) + QLatin1StringView(R"JS(, element: active, url: url };
    return [field, url];
} catch (e) { return null; } })())JS");
}

// Types into the element kept by focusTargetScript, in the same step as
// making sure it still has the focus in the same document: the text is
// inserted at its caret as typing would (beforeinput and input events, the
// page's length limits, undo), or not at all.
QString typeIntoCheckedFieldScript(quint64 check, const QString &text)
{
    return QLatin1StringView("(function () { try {") + scriptPrelude()
        + QLatin1StringView("    var saved = ") + QLatin1StringView(focusTarget) + QLatin1StringView(";\n    ")
        + QLatin1StringView(focusTarget) + QLatin1StringView(" = null;\n    var check = ") + QString::number(check)
        + QLatin1StringView(";\n    var text = ") + PageDocument::scriptStringLiteral(text)
        + QLatin1StringView(";\n") + focusedElementScript() + QLatin1StringView(R"JS(
    if (!saved || saved.check !== check || saved.element !== active || saved.url !== url)
        return 'moved';
    return Document.prototype.execCommand.call(document, 'insertText', false, text) ? 'typed' : 'failed';
} catch (e) { return null; } })())JS");
}

// Puts the text into the focused text area of this document in one editing
// step, as a paste puts it there: typing it (an input-method commit, or the
// insertText command) inserts every line as a step of its own, each laying
// out the whole box again, which takes seconds for a long message. The text
// goes in as markup with "&", "<" and ">" escaped, which a text area takes as
// the very characters; one input event, one step to undo.
QString insertIntoFocusedTextAreaScript(const QString &text)
{
    return QLatin1StringView("(function () { try {") + scriptPrelude()
        + QLatin1StringView("    var text = ") + PageDocument::scriptStringLiteral(text) + QLatin1StringView(";\n")
        + focusedElementScript() + QLatin1StringView(R"JS(
    if (!(active instanceof HTMLTextAreaElement))
        return 'elsewhere';
    var markup = text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    return Document.prototype.execCommand.call(document, 'insertHTML', false, markup) ? 'inserted' : 'elsewhere';
} catch (e) { return null; } })())JS");
}

} // namespace

PageDocument::PageDocument(QWebEngineView *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
{
}

PageDocument::PageDocument(QWebEnginePage *page, QObject *parent)
    : QObject(parent)
    , m_page(page)
{
}

QWebEnginePage *PageDocument::currentPage() const
{
    if (m_view)
        return m_view->page();
    return m_page;
}

QString PageDocument::scriptStringLiteral(QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    QString literal;
    literal.reserve(text.size() + 2);
    literal += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'"' && u != u'\\' && u != u'<' && u != u'>' && u != u'\'') {
            literal += c;
            continue;
        }
        literal += QLatin1StringView("\\u");
        literal += QLatin1Char(hex[(u >> 12) & 0xF]);
        literal += QLatin1Char(hex[(u >> 8) & 0xF]);
        literal += QLatin1Char(hex[(u >> 4) & 0xF]);
        literal += QLatin1Char(hex[u & 0xF]);
    }
    literal += u'"';
    return literal;
}

void PageDocument::runScript(const QString &script, std::function<void(bool, const QVariant &)> callback)
{
    runScript(script, QWebEngineScript::ApplicationWorld, std::move(callback));
}

void PageDocument::runScript(const QString &script, quint32 worldId,
                             std::function<void(bool, const QVariant &)> callback)
{
    // Whichever comes first, the answer or the timeout, is delivered; the
    // other finds the callback gone.
    auto pending = std::make_shared<std::function<void(bool, const QVariant &)>>(std::move(callback));
    auto deliver = [pending](bool answered, const QVariant &result) {
        if (!*pending)
            return;
        const auto callback = std::exchange(*pending, nullptr);
        callback(answered, result);
    };

    QWebEnginePage *page = currentPage();
    if (!page || page->url().isEmpty()) {
        // Nothing loaded: no document. Still answered later, like any call.
        QMetaObject::invokeMethod(this, [deliver] { deliver(false, {}); }, Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(m_answerTimeout, this, [deliver] { deliver(false, {}); });
    const QPointer<PageDocument> self(this);
    page->runJavaScript(script, worldId, [self, deliver](const QVariant &result) {
        // Handled from the event loop rather than inside the engine's
        // callback, since the caller may open a modal message box.
        if (self)
            QMetaObject::invokeMethod(self, [deliver, result] { deliver(true, result); }, Qt::QueuedConnection);
    });
}

void PageDocument::readBody(int parts, BodyCallback callback)
{
    runScript(readBodyScript(parts), [callback = std::move(callback)](bool answered, const QVariant &result) {
        const QVariantList texts = result.toList();
        if (!answered || result.typeId() != QMetaType::QVariantList || texts.size() != 2) {
            callback(false, {}, {});
            return;
        }
        callback(true, texts.at(0).toString(), texts.at(1).toString());
    });
}

void PageDocument::readBodyForScan(ScanCallback callback, quint64 announceRun)
{
    QString script = QLatin1StringView("(function () { try {") + scriptPrelude()
        + QLatin1StringView("var scan = (function () {") + scanTextScript()
        + QLatin1StringView("})();\n");
    if (announceRun != 0) {
        script += pendingPrefix(announceRun) + QLatin1StringView(R"JS(
    if (pending && pending.run === run && !pending.announced) {
        pending.announced = true;
        announce(pending.control);
    })JS");
    }
    script += QLatin1StringView("\n    return scan;\n} catch (e) { return null; } })()");
    runScript(script, [callback = std::move(callback)](bool answered, const QVariant &result) {
        const QVariantList parts = result.toList();
        if (!answered || result.typeId() != QMetaType::QVariantList || parts.size() != 2
            || parts.at(0).typeId() != QMetaType::QString) {
            callback(false, {});
            return;
        }
        ScanText text;
        text.outerHtml = parts.at(0).toString();
        bool isNumber = false;
        const qsizetype start = parts.at(1).toLongLong(&isNumber);
        const qsizetype endTagLength = 7; // "</body>"
        if (isNumber && start >= 0 && start + endTagLength <= text.outerHtml.size()) {
            text.innerStart = start;
            text.innerLength = text.outerHtml.size() - start - endTagLength;
        }
        callback(true, text);
    });
}

void PageDocument::readShownText(ShownCallback callback)
{
    const QString script = QLatin1StringView("(function () { try {") + scriptPrelude()
        + shownTextScript() + QLatin1StringView("\n} catch (e) { return null; } })()");
    runScript(script, [callback = std::move(callback)](bool answered, const QVariant &result) {
        const QVariantList parts = result.toList();
        if (!answered || result.typeId() != QMetaType::QVariantList || parts.size() != 2
            || parts.at(0).typeId() != QMetaType::QString) {
            callback(false, {}, {});
            return;
        }
        callback(true, parts.at(0).toString(), parts.at(1).toStringList());
    });
}

void PageDocument::insertIntoComposer(const QString &value, std::function<void(bool)> callback)
{
    const QString script = QLatin1StringView("(function () { try {") + scriptPrelude()
        + QLatin1StringView("    var value = ") + scriptStringLiteral(value) + QLatin1StringView(";\n")
        + focusedElementScript() + composerScript() + QLatin1StringView("\n} catch (e) { return false; } })()");
    runScript(script, [callback = std::move(callback)](bool answered, const QVariant &result) {
        callback(answered && result.typeId() == QMetaType::Bool && result.toBool());
    });
}

void PageDocument::readBodyHtml(BodyCallback callback)
{
    readBody(OuterHtml | InnerHtml, std::move(callback));
}

void PageDocument::readBodyInnerHtml(HtmlCallback callback)
{
    readBody(InnerHtml, [callback = std::move(callback)](bool ok, const QString &, const QString &innerHtml) {
        callback(ok, innerHtml);
    });
}

void PageDocument::setFormElementValue(int formIndex, int elementIndex, const QString &value,
                                       std::function<void(bool)> callback)
{
    if (formIndex < 0 || elementIndex < 0) {
        QMetaObject::invokeMethod(this, [callback = std::move(callback)] { callback(false); }, Qt::QueuedConnection);
        return;
    }
    runScript(setValueScript(formIndex, elementIndex, value),
              [callback = std::move(callback)](bool answered, const QVariant &result) {
                  callback(answered && result.typeId() == QMetaType::Bool && result.toBool());
              });
}

void PageDocument::readFocusTarget(quint64 check, FocusCallback callback)
{
    runScript(focusTargetScript(check), [callback = std::move(callback)](bool answered, const QVariant &result) {
        const QVariantList parts = result.toList();
        if (!answered || result.typeId() != QMetaType::QVariantList || parts.size() != 2) {
            callback(false, false, {});
            return;
        }
        callback(true, parts.at(0).toBool(), parts.at(1).toString());
    });
}

void PageDocument::typeIntoCheckedField(quint64 check, const QString &text, TypeCallback callback)
{
    runScript(typeIntoCheckedFieldScript(check, text),
              [callback = std::move(callback)](bool answered, const QVariant &result) {
                  const QString outcome = answered ? result.toString() : QString();
                  if (outcome == QLatin1StringView("typed"))
                      callback(TypeOutcome::Typed);
                  else if (outcome == QLatin1StringView("moved"))
                      callback(TypeOutcome::FocusMoved);
                  else
                      callback(TypeOutcome::NotTyped);
              });
}

void PageDocument::insertIntoMessageBox(quint64 run, const QString &value, const QString &inspectFunction,
                                        QuickInsertCallback callback)
{
    runScript(insertScript(run, value, inspectFunction),
              [callback = std::move(callback)](bool answered, const QVariant &result) {
                  QuickInsert insert;
                  const QVariantList parts = result.toList();
                  if (!answered || result.typeId() != QMetaType::QVariantList || parts.isEmpty()) {
                      insert.outcome = QuickInsert::NoDocument;
                  } else if (parts.size() == 4 && parts.at(0).toString() == QLatin1StringView("set")) {
                      insert.outcome = QuickInsert::Found;
                      insert.formIndex = parts.at(1).toInt();
                      insert.elementIndex = parts.at(2).toInt();
                      insert.shape = parts.at(3).toString();
                  } else {
                      insert.outcome = parts.at(0).toString() == QLatin1StringView("none") ? QuickInsert::NotFound
                                                                                           : QuickInsert::Unsure;
                  }
                  callback(insert);
              });
}


void PageDocument::undoInsert(quint64 run)
{
    runScript(undoInsertScript(run), [](bool, const QVariant &) {});
}

void PageDocument::insertIntoFocusedTextArea(const QString &text, InsertCallback callback)
{
    runScript(insertIntoFocusedTextAreaScript(text),
              [callback = std::move(callback)](bool answered, const QVariant &result) {
                  if (!answered)
                      callback(InsertOutcome::NoAnswer);
                  else if (result.toString() == QLatin1StringView("inserted"))
                      callback(InsertOutcome::Inserted);
                  else
                      callback(InsertOutcome::Elsewhere);
              });
}
