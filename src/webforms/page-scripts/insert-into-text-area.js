// Puts values.text into the focused text area of this document in one
// editing step, as a paste puts it there: typing it (an input-method commit,
// or the insertText command) inserts every line as a step of its own, each
// laying out the whole box again, which takes seconds for a long message.
// The text goes in as markup with "&", "<" and ">" escaped, which a text
// area takes as the very characters; one input event, one step to undo.
// Answers 'inserted' or 'elsewhere'.
(function (values) { try {
    // @include prelude
    // @include focused-element
    if (!(active instanceof HTMLTextAreaElement))
        return 'elsewhere';
    var markup = values.text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    return Document.prototype.execCommand.call(document, 'insertHTML', false, markup) ? 'inserted' : 'elsewhere';
} catch (e) { return null; } })
