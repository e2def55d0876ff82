
    var url = get(Document.prototype, 'URL', document);
    var active = get(Document.prototype, 'activeElement', document);
    for (var depth = 0; active && depth < 32; ++depth) {
        var root = get(Element.prototype, 'shadowRoot', active);
        var inner = root ? get(ShadowRoot.prototype, 'activeElement', root) : null;
        if (!inner)
            break;
        active = inner;
    }
