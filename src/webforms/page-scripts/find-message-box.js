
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
    // A part of the scripts that use it: the prelude comes first. rule: the
    // message box rule's lists (MessageBoxRule::asJson), handed over as data.
    // In parentheses, so that the engine compiles it at once rather than
    // parsing it twice (lazily, then when it is called, which it always is).
    var findMessageBox = (function (rule) {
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
    var controls = rule.controls;
    var rawText = rule.rawText;
    var nonText = rule.nonText;
    var mentioned = rule.mentioned;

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
    });
