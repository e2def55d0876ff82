// Finds the message box as the scan of the written-out page would
// (values.rule: the message box rule) and, when it is a text area or a text
// input, sets its value to values.value and keeps it for its events under
// run values.run. inspect({formIndex, elementIndex}) answers the box's shape.
// Answers ['set', formIndex, elementIndex, shape], ['none'], ['unsure'], or
// null for no document.
(function (values, inspect) { try {
    // @include prelude
    // @include find-message-box
    // @include pending-insert
    var found = findMessageBox(values.rule);
    if (found === null)
        return null;
    if (found === 'unsure' || found[0] < 0 || found[1] < 0)
        return [found === 'unsure' ? 'unsure' : 'none'];
    var form = HTMLCollection.prototype.item.call(get(Document.prototype, 'forms', document), found[0]);
    var control = form
        && HTMLCollection.prototype.item.call(get(HTMLFormElement.prototype, 'elements', form), found[1]);
    // Only a box whose new value leaves the page's markup as it was is
    // filled before the page is written out; any other control, and any
    // failure, is left to the full scan.
    var markupKept = control instanceof HTMLTextAreaElement
        || (control instanceof HTMLInputElement
            && ['hidden', 'submit', 'image', 'reset', 'button', 'checkbox', 'radio', 'file']
                   .indexOf(get(HTMLInputElement.prototype, 'type', control)) < 0);
    if (!markupKept)
        return ['unsure'];
    // Asked before the value is set: the new text does not change where the
    // box is shown, and the page's layout is still up to date.
    var shape = inspect({ formIndex: found[0], elementIndex: found[1] });
    var old = control.value;
    control.value = values.value;
    keepPending({ run: values.run, control: control, old: old, announced: false });
    return ['set', found[0], found[1], shape];
} catch (e) { return null; } })
