#pragma once

#include "WaitUntil.h"

#include <QVariant>
#include <QWebEngineView>

#include <memory>

// Runs a script in the page shown by the view and waits for its result, in
// the event loop (see WaitUntil.h); "<no answer>" when none came in time.
// The answer lives on the heap: a late answer after a timeout writes into
// it, not into a stack frame that is gone.
inline QVariant evaluateInPage(QWebEngineView *view, const QString &script, int timeoutMs = 10000)
{
    struct Answer {
        QVariant value;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    view->page()->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
    });
    if (!waitUntil([&answer] { return answer->done; }, timeoutMs))
        return QStringLiteral("<no answer>");
    return answer->value;
}
