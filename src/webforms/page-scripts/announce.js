
    // Sends a control bubbling "input" and "change" events, so that page
    // scripts bound to it see the new text.
    var announce = function (control) {
        control.dispatchEvent(new Event('input', { bubbles: true }));
        control.dispatchEvent(new Event('change', { bubbles: true }));
    };
