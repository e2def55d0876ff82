
    // Where the message of the last insertion waits for its input and change
    // events (sent once the page has been written out, so that the written
    // page is the one the insertion found) and keeps the box's old value in
    // case the full scan chooses another box: a variable of the isolated
    // world, out of the page's reach.
    var pending = window.__quorvantPendingInsert;
    var keepPending = function (entry) { window.__quorvantPendingInsert = entry; };
