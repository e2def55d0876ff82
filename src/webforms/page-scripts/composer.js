// Writes values.value into the composer of a page whose composer is outside
// any form: the focused text area or editing surface, or else the only one
// shown; false when there is none.
(function (values) { try {
    // @include prelude
    var value = values.value;
    // @include focused-element
    var editable = function (el) {
        return el instanceof HTMLElement && get(HTMLElement.prototype, 'isContentEditable', el) === true;
    };
    // The element whose content is edited, not a paragraph inside it.
    var surfaceOf = function (el) {
        while (el.parentElement && editable(el.parentElement))
            el = el.parentElement;
        return el;
    };
    var writable = function (el) {
        return (el instanceof HTMLTextAreaElement && !el.disabled && !el.readOnly) || editable(el);
    };
    var shown = function (el) {
        if (!Element.prototype.getClientRects.call(el).length)
            return false;
        var style = window.getComputedStyle(el);
        return style.visibility !== 'hidden' && style.display !== 'none';
    };
    var target = null;
    if (active && writable(active)) {
        target = active instanceof HTMLTextAreaElement ? active : surfaceOf(active);
    } else {
        var candidates = [];
        var all = Document.prototype.querySelectorAll.call(document, 'textarea, [contenteditable]');
        for (var i = 0; i < all.length; ++i) {
            var el = all[i];
            if (!writable(el) || !shown(el))
                continue;
            el = el instanceof HTMLTextAreaElement ? el : surfaceOf(el);
            if (candidates.indexOf(el) < 0)
                candidates.push(el);
        }
        if (candidates.length === 1)
            target = candidates[0];
    }
    if (!target)
        return false;
    // Typed text sends its own input events.
    var typed = false;
    if (target instanceof HTMLTextAreaElement) {
        target.value = value;
    } else {
        target.focus();
        var selection = window.getSelection();
        var range = document.createRange();
        range.selectNodeContents(target);
        selection.removeAllRanges();
        selection.addRange(range);
        typed = document.execCommand('insertText', false, value);
        if (!typed)
            target.textContent = value;
    }
    if (!typed)
        target.dispatchEvent(new Event('input', { bubbles: true }));
    target.dispatchEvent(new Event('change', { bubbles: true }));
    return true;
} catch (e) { return false; } })
