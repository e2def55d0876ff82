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
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, deliver](const QVariant &result) {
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
