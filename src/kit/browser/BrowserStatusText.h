#pragma once

#include <functional>

class QObject;
class QString;
class QWebEnginePage;

// Feeds a browser's status line from its page, as a browser's own status
// line reads: "Loading " and the address while a page loads, nothing once it
// has loaded (or failed, or was stopped), and the address of the link under
// the pointer. The connections live as long as both page and context.
void followBrowserStatusText(QWebEnginePage *page, QObject *context, std::function<void(const QString &)> show);
