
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
    // The message box rule's lists follow this part (MessageBoxRule::scriptDeclarations),
    // then find-message-box-rest.js.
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
