// The shape of control values.elementIndex of form values.formIndex:
// "visible" for a text area shown, "hidden" for one the page hides,
// "surface" for a hidden one beside an editing surface, "none" otherwise.
(function (values) { try {
    var get = function (proto, name, object) {
        return Object.getOwnPropertyDescriptor(proto, name).get.call(object);
    };
    var form = HTMLCollection.prototype.item.call(get(Document.prototype, 'forms', document), values.formIndex);
    if (!form)
        return 'none';
    var control = HTMLCollection.prototype.item.call(get(HTMLFormElement.prototype, 'elements', form),
                                                     values.elementIndex);
    if (!(control instanceof HTMLTextAreaElement))
        return 'none';
    var shown = function (element) {
        return element.getClientRects().length > 0 && element.offsetWidth > 0 && element.offsetHeight > 0
            && getComputedStyle(element).visibility !== 'hidden';
    };
    if (shown(control))
        return 'visible';
    var editables = document.querySelectorAll('[contenteditable]');
    for (var i = 0; i < editables.length; ++i) {
        if (editables[i].isContentEditable && shown(editables[i]))
            return 'surface';
    }
    var frames = document.getElementsByTagName('iframe');
    for (var j = 0; j < frames.length; ++j) {
        try {
            var inner = frames[j].contentDocument;
            if (inner && shown(frames[j])
                && (inner.designMode === 'on' || (inner.body && inner.body.isContentEditable)))
                return 'surface';
        } catch (e) {
            // A frame from another site: not readable, not an editor of this page.
        }
    }
    return 'hidden';
} catch (e) { return 'none'; } })
