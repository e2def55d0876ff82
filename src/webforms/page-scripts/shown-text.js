// What the page shows and what its controls hold: [the text of the body
// outside form controls and editing surfaces, the texts of the text areas,
// text inputs and editing surfaces]. Hidden subtrees (display: none) are
// skipped; a frame's document counts only as an editing surface.
(function () { try {
    // @include prelude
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
} catch (e) { return null; } })
