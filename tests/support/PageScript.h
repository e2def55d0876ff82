#pragma once

#include <QTest>
#include <QVariant>
#include <QWebEngineView>

#include <memory>

// Runs a script in the page shown by the view and waits for its result.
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
    if (!QTest::qWaitFor([&answer] { return answer->done; }, timeoutMs))
        return QStringLiteral("<no answer>");
    return answer->value;
}
