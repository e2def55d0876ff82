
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
