// Sets the value of control values.elementIndex of form values.formIndex to
// values.value and announces it; false when there is no such control or it
// has no value.
(function (values) { try {
    // @include prelude
    // @include announce
    var form = HTMLCollection.prototype.item.call(get(Document.prototype, 'forms', document), values.formIndex);
    if (!form)
        return false;
    var control = HTMLCollection.prototype.item.call(get(HTMLFormElement.prototype, 'elements', form),
                                                     values.elementIndex);
    if (!control || !('value' in control))
        return false;
    control.value = values.value;
    announce(control);
    return true;
} catch (e) { return false; } })
