// Paste Message beside its floor: a message of 10 KiB, 50 KiB and 200 KiB
// (lines of text with links, as a converted message looks) typed into the
// text area of a small posting page, loaded from a file into a browser
// offscreen. Quorvant: the time from the paste command (PasteCommands, as the
// button calls it) to the text area holding the whole message. Floor: one
// document.execCommand('insertHTML') of the same text, escaped beforehand,
// in the page, to its answer: the least that puts a text into a text area
// at its caret in one editing step (insertText lays the box out again for
// every line, tens of seconds at 200 KiB, far more than the paste itself).
// Alternating runs; one table row per size. Exit status 1 when the text area
// does not hold the message afterwards.
//
// With FLOOR_DIAGNOSE set it also prints how long the page takes to answer
// the same text given as a script's string (the cost of handing the text to
// the page alone), and how many input events the text area saw per paste
// (one for a single insertion; one per character for typing).

#include "FloorPage.h"
#include "FloorTable.h"

#include "app/DataFolder.h"
#include "kit/widgets/MessageBox.h"
#include "webforms/PasteCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <functional>

namespace {

using FloorPage::runScript;
using FloorPage::runUntilDone;

// Lines of a converted message: text, a link now and then, CR LF breaks.
QString messageOfSize(qsizetype size)
{
    QString text;
    int line = 0;
    while (text.size() < size) {
        text += QStringLiteral("Line %1 of the message, with some words in it and ").arg(++line);
        if (line % 5 == 0)
            text += QStringLiteral("<a href=\"http://example.com/thread?id=%1\">a link</a>").arg(line);
        text += QStringLiteral("\r\n");
    }
    text.truncate(size);
    return text;
}

const char page[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Post</title></head><body>
<form><input type="text" name="subject"><br>
<textarea id="message" name="message" rows="20" cols="80"></textarea></form>
<script>var inputs = 0; document.getElementById('message').addEventListener('input', function () { ++inputs; });</script>
</body></html>)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    setDataFolderForTesting(folder.path());
    setMessageBoxHandler([](const MessageBoxRequest &request) {
        std::fprintf(stderr, "message box: %s\n", qPrintable(request.text));
    });

    const QString path = folder.filePath(QStringLiteral("post.html"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != qint64(sizeof page - 1))
        return 1;
    file.close();

    QWebEngineView view;
    view.resize(1000, 800);
    view.show();
    bool loaded = false;
    runUntilDone([&](const std::function<void()> &done) {
        QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&loaded, done](bool ok) {
            loaded = ok;
            done();
        });
        view.load(QUrl::fromLocalFile(path));
    });
    if (!loaded) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    PasteCommands paste(&view);

    struct Size {
        const char *label;
        qsizetype size;
        int runs;
    };
    const Size sizes[] = {
        {"Paste Message, 10 KiB | one execCommand insertHTML of the same text", 10 * 1024, 11},
        {"Paste Message, 50 KiB | one execCommand insertHTML of the same text", 50 * 1024, 11},
        {"Paste Message, 200 KiB | one execCommand insertHTML of the same text", 200 * 1024, 5},
    };
    const QString clear = QStringLiteral("(function () { var box = document.getElementById('message'); box.value = '';"
                                         " inputs = 0; box.focus(); return document.activeElement === box; })()");
    const QString length = QStringLiteral("document.getElementById('message').value.length");
    for (const Size &size : sizes) {
        const QString message = messageOfSize(size.size);
        QString typed = message;
        typed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QString markup = typed;
        markup.replace(u'&', QStringLiteral("&amp;"))
            .replace(u'<', QStringLiteral("&lt;"))
            .replace(u'>', QStringLiteral("&gt;"));
        const QString floorScript = QStringLiteral("document.execCommand('insertHTML', false, ")
            + FloorPage::scriptStringLiteral(markup) + QStringLiteral(")");
        bool failed = false;
        const auto checkArrived = [&] {
            if (runScript(view, QStringLiteral("document.getElementById('message').value")).toString() != typed)
                failed = true;
        };
        const auto quorvantRun = [&] {
            if (!runScript(view, clear).toBool())
                failed = true;
            QElapsedTimer timer;
            timer.start();
            paste.paste(PasteField::Message, message);
            // Asked again and again until the whole text is there; each
            // question waits for the page to answer, so none overtakes the
            // typing.
            while (runScript(view, length).toLongLong() < typed.size() && timer.elapsed() < 120000) {
            }
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            checkArrived();
            return ms;
        };
        const auto floorRun = [&] {
            if (!runScript(view, clear).toBool())
                failed = true;
            QElapsedTimer timer;
            timer.start();
            runScript(view, floorScript);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            checkArrived();
            return ms;
        };
        if (qEnvironmentVariableIsSet("FLOOR_DIAGNOSE")) {
            FloorTable::Series handOver;
            for (int run = 0; run < 5; ++run) {
                QElapsedTimer timer;
                timer.start();
                runScript(view, QStringLiteral("(") + FloorPage::scriptStringLiteral(typed)
                                    + QStringLiteral(").length"));
                handOver.values.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            quorvantRun();
            std::printf("%s: the text as a script's string: median %.2f ms; input events per paste: %lld\n",
                        size.label, handOver.median(), runScript(view, QStringLiteral("inputs")).toLongLong());
        }
        quorvantRun();
        floorRun();
        FloorTable::Series quorvant;
        FloorTable::Series floor;
        FloorTable::alternate(size.runs, quorvantRun, floorRun, quorvant, floor);
        if (failed) {
            std::fprintf(stderr, "%s: the message did not reach the text area\n", size.label);
            return 1;
        }
        FloorTable::printRow(size.label, "ms", quorvant, floor);
    }
    return 0;
}
