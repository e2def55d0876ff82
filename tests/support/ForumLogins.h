#pragma once

#include "webforms/ForumsPane.h"

#include <QStringList>

// The logins a forums pane holds, one "user|password" per forum in list
// order.
inline QStringList loginsOf(const ForumsPane *pane)
{
    QStringList logins;
    for (const ForumLogin &forum : pane->forums())
        logins << forum.login;
    return logins;
}
