#pragma once

// Shared by the floor benchmarks that drive a page: waiting for the browser's
// callbacks, running a script in the page and writing text into one.

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

namespace FloorPage {

// Runs the event loop (sleeping, not polling) until start's done() is called.
inline void runUntilDone(const std::function<void(const std::function<void()> &done)> &start)
{
    QEventLoop loop;
    bool finished = false;
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    start([&] {
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
}

// A JavaScript string literal for the text: printable ASCII as itself,
// every other UTF-16 unit (line breaks, quotes' neighbours "<" and ">",
// U+2028, unpaired surrogates, ...) as \uXXXX.
inline QString scriptStringLiteral(QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    QString literal;
    literal.reserve(text.size() + 2);
    literal += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'"' && u != u'\\' && u != u'<' && u != u'>' && u != u'\'') {
            literal += c;
            continue;
        }
        literal += QLatin1StringView("\\u");
        literal += QLatin1Char(hex[(u >> 12) & 0xF]);
        literal += QLatin1Char(hex[(u >> 8) & 0xF]);
        literal += QLatin1Char(hex[(u >> 4) & 0xF]);
        literal += QLatin1Char(hex[u & 0xF]);
    }
    literal += u'"';
    return literal;
}

inline QVariant runScript(QWebEngineView &view, const QString &script)
{
    QVariant value;
    runUntilDone([&](const std::function<void()> &done) {
        view.page()->runJavaScript(script, [&value, done](const QVariant &result) {
            value = result;
            done();
        });
    });
    return value;
}

} // namespace FloorPage
