// The focused element and whether it is a text field of this document:
// [field, the document's address]. A frame of any kind holding the focus is
// never one, even inside an editable region or a page in design mode (where
// every element is editable): what is typed there goes to the frame's
// document. A closed shadow tree hiding the focus leaves an element that is
// no text field. The element is kept under check values.check for
// type-into-checked-field.js, in the isolated world, out of the page's reach.
(function (values) { try {
    // @include prelude
    // @include focused-element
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
    window.__quorvantFocusTarget = { check: values.check, element: active, url: url };
    return [field, url];
} catch (e) { return null; } })
