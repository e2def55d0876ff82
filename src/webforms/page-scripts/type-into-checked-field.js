// Types values.text into the element focus-target.js kept under check
// values.check, in the same step as making sure it still has the focus in the
// same document: the text is inserted at its caret as typing would
// (beforeinput and input events, the page's length limits, undo), or not at
// all. Answers 'typed', 'moved' or 'failed'. A kept element serves one
// typing.
(function (values) { try {
    // @include prelude
    var saved = window.__quorvantFocusTarget;
    window.__quorvantFocusTarget = null;
    // @include focused-element
    if (!saved || saved.check !== values.check || saved.element !== active || saved.url !== url)
        return 'moved';
    return Document.prototype.execCommand.call(document, 'insertText', false, values.text) ? 'typed' : 'failed';
} catch (e) { return null; } })
