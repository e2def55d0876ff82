#include "webforms/PageDocument.h"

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
// "elements" cannot stand in for them, and the test for an HTML document.
constexpr char scriptPrelude[] = R"JS(
    var get = function (proto, name, object) {
        return Object.getOwnPropertyDescriptor(proto, name).get.call(object);
    };
    var type = get(Document.prototype, 'contentType', document);
    if (type !== 'text/html' && type !== 'application/xhtml+xml')
        return null;
)JS";

QString readBodyScript(int parts)
{
    return QLatin1StringView("(function () { try {") + QLatin1StringView(scriptPrelude)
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
constexpr char scanTextScript[] = R"JS(
    var body = get(Document.prototype, 'body', document);
    if (!body)
        return null;
    var outerHtml = get(Element.prototype, 'outerHTML', body);
    var shell = get(Element.prototype, 'outerHTML', Node.prototype.cloneNode.call(body, false));
    var endTag = '</body>';
    var start = shell.length - endTag.length;
    if (type !== 'text/html' || start < 0 || shell.slice(start) !== endTag || outerHtml.length < start + endTag.length
        || outerHtml.slice(0, start) !== shell.slice(0, start) || outerHtml.slice(-endTag.length) !== endTag)
        start = -1;
    return [outerHtml, start];
)JS";

QString setValueScript(int formIndex, int elementIndex, const QString &value)
{
    return QLatin1StringView("(function () { try {") + QLatin1StringView(scriptPrelude)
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

// The focused element, followed into open shadow trees. A frame of any kind
// holding the focus, or a closed shadow tree hiding it, leaves an element
// that is no text field.
QString focusTargetScript()
{
    return QLatin1StringView("(function () { try {") + QLatin1StringView(scriptPrelude)
        + QLatin1StringView(R"JS(
    var url = get(Document.prototype, 'URL', document);
    var active = get(Document.prototype, 'activeElement', document);
    for (var depth = 0; active && depth < 32; ++depth) {
        var root = get(Element.prototype, 'shadowRoot', active);
        var inner = root ? get(ShadowRoot.prototype, 'activeElement', root) : null;
        if (!inner)
            break;
        active = inner;
    }
    var field = false;
    if (active instanceof HTMLTextAreaElement) {
        field = true;
    } else if (active instanceof HTMLInputElement) {
        var kind = get(HTMLInputElement.prototype, 'type', active);
        field = ['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset',
                 'submit'].indexOf(kind) < 0;
    } else if (active instanceof HTMLElement) {
        field = get(HTMLElement.prototype, 'isContentEditable', active) === true;
    }
    return [field, url];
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

void PageDocument::readBodyForScan(ScanCallback callback)
{
    const QString script = QLatin1StringView("(function () { try {") + QLatin1StringView(scriptPrelude)
        + QLatin1StringView(scanTextScript) + QLatin1StringView("} catch (e) { return null; } })()");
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

void PageDocument::readBodyHtml(BodyCallback callback)
{
    readBody(OuterHtml | InnerHtml, std::move(callback));
}

void PageDocument::readBodyOuterHtml(HtmlCallback callback)
{
    readBody(OuterHtml, [callback = std::move(callback)](bool ok, const QString &outerHtml, const QString &) {
        callback(ok, outerHtml);
    });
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

void PageDocument::readFocusTarget(FocusCallback callback)
{
    runScript(focusTargetScript(), [callback = std::move(callback)](bool answered, const QVariant &result) {
        const QVariantList parts = result.toList();
        if (!answered || result.typeId() != QMetaType::QVariantList || parts.size() != 2) {
            callback(false, false, {});
            return;
        }
        callback(true, parts.at(0).toBool(), parts.at(1).toString());
    });
}
