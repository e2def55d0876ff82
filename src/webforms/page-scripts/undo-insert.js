// Puts back the old value of the box that insert-into-message-box.js filled
// under run values.run, unless a later insertion came since; false then.
(function (values) { try {
    // @include pending-insert
    // @include announce
    if (!pending || pending.run !== values.run)
        return false;
    keepPending(null);
    pending.control.value = pending.old;
    announce(pending.control);
    return true;
} catch (e) { return false; } })
