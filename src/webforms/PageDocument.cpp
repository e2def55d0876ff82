#include "webforms/PageDocument.h"

#include "webforms/MessageBoxRule.h"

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
constexpr char scriptPrelude[] = R"JS(
    var get = function (proto, name, object) {
        return Object.getOwnPropertyDescriptor(proto, name).get.call(object);
    };
    var call = Function.prototype.call;
    var getter = function (proto, name) { return call.bind(Object.getOwnPropertyDescriptor(proto, name).get); };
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

// The message box as the scan of the written-out page would find it
// (PageScan.h), found from the document itself so that the page need not be
// written out and handed over first: [formIndex, elementIndex], [-1, -1]
// when there is none, or 'unsure' when the page holds something whose
// written-out form the walk below does not follow (an XHTML document, a line
// break the scan would split a line at, a comment or raw text that ends
// early in the written text). The lines of the scan start at the form
// starts, the form ends and the control starts; only a control's line can
// hold the message, and it mentions "textarea" when the written text from
// its tag to the next line start does (escaping only turns non-letters into
// entities, so it cannot make or break a mention).
constexpr char findControlScript[] = R"JS(
    var found = (function () {
    if (type !== 'text/html')
        return 'unsure';
    var body = get(Document.prototype, 'body', document);
    if (!body)
        return null;
    var firstChild = getter(Node.prototype, 'firstChild');
    var nextSibling = getter(Node.prototype, 'nextSibling');
    var parentNode = getter(Node.prototype, 'parentNode');
    var nodeType = getter(Node.prototype, 'nodeType');
    var localName = getter(Element.prototype, 'localName');
    var prefixOf = getter(Element.prototype, 'prefix');
    var attributesOf = getter(Element.prototype, 'attributes');
    var attributeCount = getter(NamedNodeMap.prototype, 'length');
    var attributeAt = call.bind(NamedNodeMap.prototype.item);
    var dataOf = getter(CharacterData.prototype, 'data');
    var contentOf = getter(HTMLTemplateElement.prototype, 'content');
    var contains = call.bind(Node.prototype.contains);
    var selectAll = call.bind(Element.prototype.querySelectorAll);
)JS";

// The rest of the walk, after the message box rule's lists.
constexpr char findControlScriptRest[] = R"JS(
    var unsure = false;
    var lower = function (s) {
        return s.replace(/[A-Z]+/g, function (m) { return m.toLowerCase(); });
    };
    var nameOf = function (element) {
        var prefix = prefixOf(element);
        return prefix ? prefix + ':' + localName(element) : localName(element);
    };
    var attributeName = function (a) {
        var ns = a.namespaceURI;
        if (!ns)
            return a.localName;
        if (ns === 'http://www.w3.org/XML/1998/namespace')
            return 'xml:' + a.localName;
        if (ns === 'http://www.w3.org/1999/xlink')
            return 'xlink:' + a.localName;
        return a.name;
    };
    var isEvent = function (lowerName) {
        return lowerName === 'form' || controls.indexOf(lowerName) >= 0;
    };
    // The start tag as written out, but for escaping; and the first "type".
    var startTag = function (element, name, info) {
        var text = '<' + name;
        var map = attributesOf(element);
        for (var i = 0, n = attributeCount(map); i < n; ++i) {
            var a = attributeAt(map, i);
            var aName = attributeName(a);
            var value = a.value;
            if (info && info.type === null && lower(aName) === 'type')
                info.type = value;
            text += ' ' + aName + '="' + value + '"';
        }
        return text + '>';
    };
    var mentionedPattern = new RegExp(mentioned, 'i');
    var mentions = function (text) { return mentionedPattern.test(text); };

    // Whether the written text after control `control`'s tag, up to the next
    // line start, mentions "textarea".
    var restMentions = function (control) {
        var tail = '';
        var hit = false;
        var feed = function (text) {
            if (text.indexOf('\r') >= 0)
                unsure = true;
            if (mentions(text) || (tail && mentions(tail + text.slice(0, 7))))
                hit = true;
            tail = text.length >= 7 ? text.slice(-7) : (tail + text).slice(-7);
        };
        // true: stop (the next line starts here, or the mention is found).
        var visit = function (node, inert) {
            var kind = nodeType(node);
            if (kind === 3) {
                feed(dataOf(node));
                return hit;
            }
            if (kind === 8) {
                var comment = dataOf(node);
                if (/^-?>/.test(comment) || comment.indexOf('-->') >= 0)
                    unsure = true;
                feed('<!--' + comment + '-->');
                return hit;
            }
            if (kind !== 1) {
                unsure = true;
                return true;
            }
            var name = nameOf(node);
            var lowerName = lower(name);
            if (!inert && isEvent(lowerName))
                return true;
            feed(startTag(node, name, null));
            if (hit)
                return true;
            var raw = rawText.indexOf(lowerName) >= 0;
            if (lowerName === 'plaintext')
                unsure = true;
            var template = node instanceof HTMLTemplateElement;
            var parent = template ? contentOf(node) : node;
            for (var child = firstChild(parent); child; child = nextSibling(child)) {
                if (raw && (nodeType(child) !== 3
                            || new RegExp('</' + lowerName + '(?:[\\s/>]|$)', 'i').test(dataOf(child))))
                    unsure = true;
                if (visit(child, inert || raw || lowerName === 'template'))
                    return true;
            }
            feed('</' + name + '>');
            return hit;
        };
        var node = control;
        for (;;) {
            var next = nextSibling(node);
            while (!next) {
                node = parentNode(node);
                if (!node || node === body)
                    return hit;
                var name = nameOf(node);
                if (lower(name) === 'form')
                    return hit;
                feed('</' + name + '>');
                if (hit)
                    return true;
                next = nextSibling(node);
            }
            if (visit(next, false))
                return hit;
            node = next;
        }
    };

    // A control's line, with whether it counts in the form's element
    // collection and whether it is the message line, worked out when needed.
    var lineOf = function (element) {
        var name = nameOf(element);
        var lowerName = lower(name);
        var info = { type: null };
        var tag = startTag(element, name, info);
        if (tag.indexOf('\r') >= 0)
            unsure = true;
        var type = lower(info.type === null ? '' : info.type);
        var holds = lowerName === 'textarea' || (lowerName === 'input' && (mentions(tag) || nonText.indexOf(type) < 0));
        return {
            control: !(lowerName === 'input' && type === 'image'),
            isMessage: function () {
                return holds && (lowerName === 'textarea' || mentions(tag) || restMentions(element));
            },
        };
    };
    // Only the lines between a form's start and its end can be the message
    // line, and those are the controls inside the form. Forms inside one
    // another (made by a script) are counted differently by the scan's two
    // passes: left to it.
    var forms = get(Document.prototype, 'forms', document);
    var itemOf = call.bind(HTMLCollection.prototype.item);
    var selectOne = call.bind(Element.prototype.querySelector);
    var formIndex = -1;
    for (var f = 0, formCount = forms.length; f < formCount; ++f) {
        var form = itemOf(forms, f);
        if (!contains(body, form))
            continue;
        if (selectOne(form, 'form'))
            return 'unsure';
        ++formIndex;
        var elements = selectAll(form, 'input, textarea, select, button, fieldset, object, output');
        var elementIndex = -1;
        for (var i = 0, n = elements.length; i < n; ++i) {
            var line = lineOf(elements[i]);
            if (line.control)
                ++elementIndex;
            if (line.isMessage())
                return unsure ? 'unsure' : [formIndex, elementIndex];
        }
        if (unsure)
            return 'unsure';
    }
    return unsure ? 'unsure' : [-1, -1];
    })();
)JS";

// The whole walk, with the message box rule handed over as its lists.
QString findControlScriptText()
{
    static const QString text = QLatin1StringView(findControlScript) + MessageBoxRule::scriptDeclarations()
        + QLatin1StringView(findControlScriptRest);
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
constexpr char announceFunction[] = R"JS(function (control) {
        control.dispatchEvent(new Event('input', { bubbles: true }));
        control.dispatchEvent(new Event('change', { bubbles: true }));
    })JS";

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

QString pendingPrefix(quint64 run)
{
    return QLatin1StringView("var pending = ") + QLatin1StringView(pendingInsert) + QLatin1StringView(";\n    var run = ")
        + QString::number(run) + QLatin1StringView(";\n    var announce = ") + QLatin1StringView(announceFunction)
        + QLatin1StringView(";\n");
}

QString insertScript(quint64 run, const QString &value, const QString &inspectFunction)
{
    return QLatin1StringView("(function () { try {") + QLatin1StringView(scriptPrelude)
        + findControlScriptText() + QLatin1StringView("    var value = ")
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

QString findControlOnlyScript()
{
    return QLatin1StringView("(function () { try {") + QLatin1StringView(scriptPrelude)
        + findControlScriptText()
        + QLatin1StringView("    return found;\n} catch (e) { return null; } })()");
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
constexpr char shownTextScript[] = R"JS(
    var body = get(Document.prototype, 'body', document);
    if (!body)
        return null;
    var firstChild = getter(Node.prototype, 'firstChild');
    var nextSibling = getter(Node.prototype, 'nextSibling');
    var nodeType = getter(Node.prototype, 'nodeType');
    var textContent = getter(Node.prototype, 'textContent');
    var localName = getter(Element.prototype, 'localName');
    var dataOf = getter(CharacterData.prototype, 'data');
    var editable = getter(HTMLElement.prototype, 'isContentEditable');
    var areaValue = getter(HTMLTextAreaElement.prototype, 'value');
    var inputValue = getter(HTMLInputElement.prototype, 'value');
    var inputType = getter(HTMLInputElement.prototype, 'type');
    var frameDocument = getter(HTMLIFrameElement.prototype, 'contentDocument');
    var designMode = getter(Document.prototype, 'designMode');
    var styleOf = window.getComputedStyle;
    var skipped = ['script', 'style', 'noscript', 'template', 'select', 'button', 'datalist', 'object', 'embed',
                   'head', 'title', 'frame', 'frameset'];
    var textKinds = ['text', 'search', 'email', 'url', 'tel'];
    var shown = [];
    var held = [];
    var visit = function (parent, depth) {
        for (var child = firstChild(parent); child; child = nextSibling(child)) {
            var kind = nodeType(child);
            if (kind === 3) {
                shown.push(dataOf(child));
                continue;
            }
            if (kind !== 1)
                continue;
            if (child instanceof HTMLTextAreaElement) {
                held.push(areaValue(child));
                continue;
            }
            if (child instanceof HTMLInputElement) {
                if (textKinds.indexOf(inputType(child)) >= 0)
                    held.push(inputValue(child));
                continue;
            }
            if (child instanceof HTMLIFrameElement) {
                try {
                    var inner = frameDocument(child);
                    var innerBody = inner && get(Document.prototype, 'body', inner);
                    if (innerBody && (designMode(inner) === 'on' || editable(innerBody)))
                        held.push(textContent(innerBody));
                } catch (e) {
                }
                continue;
            }
            var name = localName(child);
            if (skipped.indexOf(name) >= 0)
                continue;
            if (child instanceof HTMLElement && editable(child)) {
                held.push(textContent(child));
                continue;
            }
            var style = call.call(styleOf, window, child);
            if (style.display === 'none')
                continue;
            var edge = name === 'br' || style.display !== 'inline';
            if (edge)
                shown.push(' ');
            if (depth < 400)
                visit(child, depth + 1);
            if (edge)
                shown.push(' ');
        }
    };
    visit(body, 0);
    return [shown.join(''), held];
)JS";

// The composer outside a form (see insertIntoComposer).
constexpr char composerScript[] = R"JS(
    var editable = function (el) {
        return el instanceof HTMLElement && get(HTMLElement.prototype, 'isContentEditable', el) === true;
    };
    // The element whose content is edited, not a paragraph inside it.
    var surfaceOf = function (el) {
        while (el.parentElement && editable(el.parentElement))
            el = el.parentElement;
        return el;
    };
    var writable = function (el) {
        return (el instanceof HTMLTextAreaElement && !el.disabled && !el.readOnly) || editable(el);
    };
    var shown = function (el) {
        if (!Element.prototype.getClientRects.call(el).length)
            return false;
        var style = window.getComputedStyle(el);
        return style.visibility !== 'hidden' && style.display !== 'none';
    };
    var active = get(Document.prototype, 'activeElement', document);
    for (var depth = 0; active && depth < 32; ++depth) {
        var root = get(Element.prototype, 'shadowRoot', active);
        var inner = root ? get(ShadowRoot.prototype, 'activeElement', root) : null;
        if (!inner)
            break;
        active = inner;
    }
    var target = null;
    if (active && writable(active)) {
        target = active instanceof HTMLTextAreaElement ? active : surfaceOf(active);
    } else {
        var candidates = [];
        var all = Document.prototype.querySelectorAll.call(document, 'textarea, [contenteditable]');
        for (var i = 0; i < all.length; ++i) {
            var el = all[i];
            if (!writable(el) || !shown(el))
                continue;
            el = el instanceof HTMLTextAreaElement ? el : surfaceOf(el);
            if (candidates.indexOf(el) < 0)
                candidates.push(el);
        }
        if (candidates.length === 1)
            target = candidates[0];
    }
    if (!target)
        return false;
    // Typed text sends its own input events.
    var typed = false;
    if (target instanceof HTMLTextAreaElement) {
        target.value = value;
    } else {
        target.focus();
        var selection = window.getSelection();
        var range = document.createRange();
        range.selectNodeContents(target);
        selection.removeAllRanges();
        selection.addRange(range);
        typed = document.execCommand('insertText', false, value);
        if (!typed)
            target.textContent = value;
    }
    if (!typed)
        target.dispatchEvent(new Event('input', { bubbles: true }));
    target.dispatchEvent(new Event('change', { bubbles: true }));
    return true;
)JS";

// The focused element, followed into open shadow trees.
constexpr char focusedElementScript[] = R"JS(
    var url = get(Document.prototype, 'URL', document);
    var active = get(Document.prototype, 'activeElement', document);
    for (var depth = 0; active && depth < 32; ++depth) {
        var root = get(Element.prototype, 'shadowRoot', active);
        var inner = root ? get(ShadowRoot.prototype, 'activeElement', root) : null;
        if (!inner)
            break;
        active = inner;
    }
)JS";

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
    return QLatin1StringView("(function () { try {") + QLatin1StringView(scriptPrelude)
        + QLatin1StringView(focusedElementScript) + QLatin1StringView(R"JS(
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
    return QLatin1StringView("(function () { try {") + QLatin1StringView(scriptPrelude)
        + QLatin1StringView("    var saved = ") + QLatin1StringView(focusTarget) + QLatin1StringView(";\n    ")
        + QLatin1StringView(focusTarget) + QLatin1StringView(" = null;\n    var check = ") + QString::number(check)
        + QLatin1StringView(";\n    var text = ") + PageDocument::scriptStringLiteral(text)
        + QLatin1StringView(";\n") + QLatin1StringView(focusedElementScript) + QLatin1StringView(R"JS(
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
    return QLatin1StringView("(function () { try {") + QLatin1StringView(scriptPrelude)
        + QLatin1StringView("    var text = ") + PageDocument::scriptStringLiteral(text) + QLatin1StringView(";\n")
        + QLatin1StringView(focusedElementScript) + QLatin1StringView(R"JS(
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
    QString script = QLatin1StringView("(function () { try {") + QLatin1StringView(scriptPrelude)
        + QLatin1StringView("var scan = (function () {") + QLatin1StringView(scanTextScript)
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
    const QString script = QLatin1StringView("(function () { try {") + QLatin1StringView(scriptPrelude)
        + QLatin1StringView(shownTextScript) + QLatin1StringView("\n} catch (e) { return null; } })()");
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
    const QString script = QLatin1StringView("(function () { try {") + QLatin1StringView(scriptPrelude)
        + QLatin1StringView("    var value = ") + scriptStringLiteral(value) + QLatin1StringView(";\n")
        + QLatin1StringView(composerScript) + QLatin1StringView("\n} catch (e) { return false; } })()");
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

void PageDocument::findMessageBox(std::function<void(const QuickInsert &)> callback)
{
    runScript(findControlOnlyScript(), [callback = std::move(callback)](bool answered, const QVariant &result) {
        QuickInsert found;
        const QVariantList parts = result.toList();
        if (!answered || result.isNull()) {
            found.outcome = QuickInsert::NoDocument;
        } else if (result.typeId() == QMetaType::QVariantList && parts.size() == 2) {
            found.formIndex = parts.at(0).toInt();
            found.elementIndex = parts.at(1).toInt();
            found.outcome = found.formIndex >= 0 ? QuickInsert::Found : QuickInsert::NotFound;
        } else {
            found.outcome = QuickInsert::Unsure;
        }
        callback(found);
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
