// The body's outerHTML and innerHTML, each only when asked for (values.outer,
// values.inner; '' otherwise); null for no body or no HTML document.
(function (values) { try {
    // @include prelude
    var body = get(Document.prototype, 'body', document);
    if (!body)
        return null;
    return [values.outer ? get(Element.prototype, 'outerHTML', body) : '',
            values.inner ? get(Element.prototype, 'innerHTML', body) : ''];
} catch (e) { return null; } })
