// The outerHTML, and the length of the body's start tag as the serializer
// writes it, from a childless copy of the body ("<body ...></body>"); -1 when
// the outerHTML does not consist of that start tag, the children and
// "</body>", and for an XHTML document, whose innerHTML writes the namespace
// into each child again. Once the page is written out, the box that
// insert-into-message-box.js filled under run values.announceRun (0: none)
// is sent its input and change events.
(function (values) { try {
    // @include prelude
    var scan = (function () {
        var body = get(Document.prototype, 'body', document);
        if (!body)
            return null;
        var outerHtml = get(Element.prototype, 'outerHTML', body);
        var shell = get(Element.prototype, 'outerHTML', Node.prototype.cloneNode.call(body, false));
        var endTag = '</body>';
        var start = shell.length - endTag.length;
        if (type !== 'text/html' || start < 0 || shell.slice(start) !== endTag
            || outerHtml.length < start + endTag.length || outerHtml.slice(0, start) !== shell.slice(0, start)
            || outerHtml.slice(-endTag.length) !== endTag)
            start = -1;
        return [outerHtml, start];
    })();
    // @include pending-insert
    // @include announce
    if (values.announceRun !== 0 && pending && pending.run === values.announceRun && !pending.announced) {
        pending.announced = true;
        announce(pending.control);
    }
    return scan;
} catch (e) { return null; } })
