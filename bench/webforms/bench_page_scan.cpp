// Auto-insert benchmark. Build (optimised) and run, from the repository:
//
//   cmake -S . -B build-autoinsert -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build-autoinsert --target bench_page_scan -j2 && QT_QPA_PLATFORM=offscreen build-autoinsert/bin/bench_page_scan
//
// (as root, Chromium also needs QTWEBENGINE_DISABLE_SANDBOX=1 in the shell.)
//
// Generates a 5 MiB forum page with 200 forms, the posting form being the
// last one, loads it into a browser offscreen and prints:
// - the size of the body's outerHTML and innerHTML as the browser writes them;
// - the time of the scan alone on that text (findMessageForm and
//   findMessageElement, the work file htmltemp.txt written and read back),
//   median of several runs; also without the work file, and for the same page
//   without a text area (both passes run);
// - where the insertion's time goes: an empty script's round trip, the page
//   writing out its outerHTML, reading it into the program, setting the value;
// - the time from the auto-insert call to the value set in the page, median
//   of several runs.
// Goals: the scan under 100 ms, the whole insertion under 500 ms.

#include <QApplication>

#include "app/DataFolder.h"
#include "kit/widgets/MessageBox.h"
#include "webforms/AutoInsert.h"
#include "webforms/PageDocument.h"
#include "webforms/PageScan.h"

#include "ForumPage.h"
#include "support/PageBody.h"
#include "support/WorkFileScan.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int formCount = 200;
constexpr qsizetype pageSize = 5 * 1024 * 1024;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the event loop until done() or the timeout; false on timeout.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool loadPage(QWebEngineView &view, const QString &path)
{
    bool finished = false;
    bool ok = false;
    const auto connection = QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&](bool success) {
        finished = true;
        ok = success;
    });
    view.load(QUrl::fromLocalFile(path));
    const bool answered = waitFor([&] { return finished; });
    QObject::disconnect(connection);
    return answered && ok;
}

BodyHtml readBody(PageDocument &document)
{
    BodyHtml body;
    bool answered = false;
    readBodyHtml(&document, [&](bool ok, const QString &outerHtml, const QString &innerHtml) {
        if (ok)
            body = {outerHtml, innerHtml};
        answered = true;
    });
    waitFor([&] { return answered; });
    return body;
}

void timeScan(const char *label, const BodyHtml &body, int runs)
{
    std::vector<double> withFile;
    std::vector<double> inMemory;
    int form = -1;
    int element = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        form = findMessageForm(body);
        element = form >= 0 ? findMessageElement(form) : -1;
        withFile.push_back(milliseconds(timer));

        timer.restart();
        int f = -1;
        for (ScanPass pass : {ScanPass::OuterHtml, ScanPass::InnerHtml}) {
            const QString text = normalizePageHtml(pass == ScanPass::OuterHtml ? body.outerHtml : body.innerHtml, pass);
            const auto lines = splitWorkFileLines(text);
            f = scanMessageForm(lines);
            if (f >= 0) {
                scanMessageElement(lines, f);
                break;
            }
        }
        inMemory.push_back(milliseconds(timer));
    }
    std::printf("%s: form %d, element %d\n", label, form, element);
    std::printf("  scan with work file: median %.1f ms (min %.1f, max %.1f, %d runs)\n", median(withFile),
                *std::min_element(withFile.begin(), withFile.end()), *std::max_element(withFile.begin(), withFile.end()),
                runs);
    std::printf("  scan in memory only: median %.1f ms\n", median(inMemory));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    setDataFolderForTesting(folder.path());
    int boxes = 0;
    setMessageBoxHandler([&boxes](const MessageBoxRequest &) { ++boxes; });

    const QString pagePath = folder.filePath(QStringLiteral("page.html"));
    const QString noTextareaPath = folder.filePath(QStringLiteral("page-without-textarea.html"));
    for (const auto &[path, withTextarea] : {std::pair{pagePath, true}, std::pair{noTextareaPath, false}}) {
        QFile file(path);
        const QByteArray html = ForumPage::generatePage(pageSize, formCount, withTextarea);
        if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    QWebEngineView view;
    view.resize(1000, 800);
    view.show();
    PageDocument document(&view);
    const QString message = QStringLiteral("Hello folks, see <a href=\"http://example.com/\">http://example.com/</a>"
                                           "\r\n\r\n");
    AutoInsert autoInsert(&view, &view);

    if (!loadPage(view, noTextareaPath)) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    const BodyHtml withoutTextarea = readBody(document);
    if (!loadPage(view, pagePath)) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    const BodyHtml body = readBody(document);
    std::printf("page file %.2f MiB, %d forms; outerHTML %.2f MiB, innerHTML %.2f MiB (characters)\n",
                double(QFileInfo(pagePath).size()) / (1024 * 1024), formCount,
                double(body.outerHtml.size()) / (1024 * 1024), double(body.innerHtml.size()) / (1024 * 1024));

    const int runs = 11;
    timeScan("posting form last", body, runs);
    timeScan("no text area (both passes)", withoutTextarea, runs);

    // Where the insertion's time goes: the page's answer to an empty script,
    // reading the body as the scan reads it, setting the value.
    std::vector<double> roundTrips;
    std::vector<double> serializations;
    std::vector<double> reads;
    std::vector<double> sets;
    for (int i = 0; i < 5; ++i) {
        bool answered = false;
        QElapsedTimer timer;
        timer.start();
        view.page()->runJavaScript(QStringLiteral("0"), [&](const QVariant &) { answered = true; });
        waitFor([&] { return answered; });
        roundTrips.push_back(milliseconds(timer));

        answered = false;
        timer.restart();
        view.page()->runJavaScript(QStringLiteral("document.body.outerHTML.length"),
                                   [&](const QVariant &) { answered = true; });
        waitFor([&] { return answered; });
        serializations.push_back(milliseconds(timer));

        answered = false;
        timer.restart();
        document.readBodyForScan([&](bool, const PageDocument::ScanText &) { answered = true; });
        waitFor([&] { return answered; });
        reads.push_back(milliseconds(timer));

        answered = false;
        timer.restart();
        document.setFormElementValue(formCount - 1, ForumPage::messageControl, message, [&](bool) { answered = true; });
        waitFor([&] { return answered; });
        sets.push_back(milliseconds(timer));
    }
    std::printf("empty script round trip: median %.1f ms\n", median(roundTrips));
    std::printf("writing out the body's outerHTML in the page (its length only): median %.1f ms\n",
                median(serializations));
    std::printf("reading the body for the scan (its outerHTML): median %.1f ms\n", median(reads));
    std::printf("setting the value: median %.1f ms\n", median(sets));

    std::vector<double> inserts;
    for (int i = 0; i < 7; ++i) {
        bool finished = false;
        bool inserted = false;
        const auto connection =
            QObject::connect(&autoInsert, &AutoInsert::autoInsertFinished, &autoInsert, [&](bool ok) {
                finished = true;
                inserted = ok;
            });
        QElapsedTimer timer;
        timer.start();
        autoInsert.insert(message, message, {});
        waitFor([&] { return finished; });
        inserts.push_back(milliseconds(timer));
        QObject::disconnect(connection);
        if (!inserted) {
            std::fprintf(stderr, "auto-insert failed (%d message boxes)\n", boxes);
            return 1;
        }
    }
    std::printf("auto-insert call to value set: median %.1f ms (min %.1f, max %.1f, %zu runs)\n", median(inserts),
                *std::min_element(inserts.begin(), inserts.end()), *std::max_element(inserts.begin(), inserts.end()),
                inserts.size());

    // The value must have reached the last form's text area.
    bool answered = false;
    QString value;
    view.page()->runJavaScript(QStringLiteral("document.forms[document.forms.length - 1].message.value"),
                               [&](const QVariant &result) {
                                   value = result.toString();
                                   answered = true;
                               });
    waitFor([&] { return answered; });
    QString expected = message;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::printf("value in the last form's text area: %s\n", value == expected ? "as sent" : "WRONG");
    return value == expected ? 0 : 1;
}
