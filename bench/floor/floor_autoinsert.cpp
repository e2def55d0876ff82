// Auto-insert beside its floor, on generated forum pages of 150 KiB (3
// forms), 1 MiB (20 forms) and 5 MiB (100 forms) with the posting form last,
// loaded from a file into a browser offscreen. Quorvant: the time from the
// "Auto-Insert" call to the value set in the page (AutoInsert, with the work
// file htmltemp.txt in a temporary data folder). Floor: one runJavaScript
// that sets the text area's value, to its answer. Alternating runs; one table
// row per page size. Exit status 1 when an insertion fails or the text area
// does not hold the message afterwards. With FLOOR_DIAGNOSE set it also
// prints how long the page takes to write out its body's outerHTML and to
// hand it over (as a string, and as UTF-8 bytes).

#include "FloorPage.h"
#include "FloorTable.h"
#include "ForumPage.h"
#include "support/MessageBoxWalk.h"

#include "app/DataFolder.h"
#include "kit/widgets/MessageBox.h"
#include "webforms/AutoInsert.h"
#include "webforms/PageDocument.h"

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

bool loadPage(QWebEngineView &view, const QString &path)
{
    bool ok = false;
    QMetaObject::Connection connection;
    runUntilDone([&](const std::function<void()> &done) {
        connection = QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&ok, done](bool success) {
            ok = success;
            done();
        });
        view.load(QUrl::fromLocalFile(path));
    });
    QObject::disconnect(connection);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    setDataFolderForTesting(folder.path());
    int boxes = 0;
    setMessageBoxHandler([&boxes](const MessageBoxRequest &) { ++boxes; });

    QWebEngineView view;
    view.resize(1000, 800);
    view.show();
    const QString message = QStringLiteral("Hello folks, see <a href='http://example.com/'>http://example.com/</a>"
                                           "\r\n\r\n");
    AutoInsert autoInsert(&view, &view);
    QString expected = message;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    struct Page {
        const char *label;
        qsizetype size;
        int forms;
        int runs;
    };
    const Page pages[] = {
        {"Auto-insert, 150 KiB page, 3 forms | one runJavaScript setting the value", 150 * 1024, 3, 21},
        {"Auto-insert, 1 MiB page, 20 forms | one runJavaScript setting the value", 1024 * 1024, 20, 15},
        {"Auto-insert, 5 MiB page, 100 forms | one runJavaScript setting the value", 5 * 1024 * 1024, 100, 9},
    };
    for (const Page &page : pages) {
        const QString path = folder.filePath(QStringLiteral("page.html"));
        QFile file(path);
        const QByteArray html = ForumPage::generatePage(page.size, page.forms, true);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(html) != html.size())
            return 1;
        file.close();
        if (!loadPage(view, path)) {
            std::fprintf(stderr, "the page did not load\n");
            return 1;
        }
        const QString last = QString::number(page.forms - 1);
        // Each run starts from an empty box on a page laid out again, as a
        // click finds it: the page the user looks at has been laid out for
        // the screen long before, while emptying the box here leaves it to be
        // laid out by whoever asks first (the editor check asks).
        const QString clear = QStringLiteral("document.forms[") + last + QStringLiteral("].elements[")
            + QString::number(ForumPage::messageControl) + QStringLiteral("].value = ''; document.body.offsetWidth");
        const QString floorScript = QStringLiteral("document.forms[") + last + QStringLiteral("].elements[")
            + QString::number(ForumPage::messageControl) + QStringLiteral("].value = ")
            + FloorPage::scriptStringLiteral(message);
        const QString read = QStringLiteral("document.forms[") + last + QStringLiteral("].elements[")
            + QString::number(ForumPage::messageControl) + QStringLiteral("].value");

        bool failed = false;
        const auto quorvantRun = [&] {
            runScript(view, clear);
            bool inserted = false;
            QMetaObject::Connection connection;
            QElapsedTimer timer;
            runUntilDone([&](const std::function<void()> &done) {
                connection = QObject::connect(&autoInsert, &AutoInsert::autoInsertFinished, &autoInsert,
                                              [&inserted, done](bool ok) {
                                                  inserted = ok;
                                                  done();
                                              });
                timer.start();
                autoInsert.insert(message, message, {});
            });
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            QObject::disconnect(connection);
            if (!inserted || runScript(view, read).toString() != expected)
                failed = true;
            return ms;
        };
        const auto floorRun = [&] {
            runScript(view, clear);
            QElapsedTimer timer;
            runUntilDone([&](const std::function<void()> &done) {
                timer.start();
                view.page()->runJavaScript(floorScript, [done](const QVariant &) { done(); });
            });
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (runScript(view, read).toString() != expected)
                failed = true;
            return ms;
        };
        if (qEnvironmentVariableIsSet("FLOOR_DIAGNOSE")) {
            // Where a click's time goes: the page writing its outerHTML, and
            // handing it over as a string or as UTF-8 bytes.
            for (const char *script : {"1", "document.body.querySelectorAll('form, input, textarea, select, button, "
                                       "fieldset, object, output').length",
                                       "document.body.outerHTML.length", "document.body.outerHTML",
                                       "new TextEncoder().encode(document.body.outerHTML).buffer"}) {
                FloorTable::Series times;
                for (int run = 0; run < 5; ++run) {
                    QElapsedTimer timer;
                    runUntilDone([&](const std::function<void()> &done) {
                        timer.start();
                        view.page()->runJavaScript(QString::fromLatin1(script), [done](const QVariant &) { done(); });
                    });
                    times.values.push_back(double(timer.nsecsElapsed()) / 1e6);
                }
                std::printf("%s: %s: median %.1f ms\n", page.label, script, times.median());
            }
            // Finding the message box from the document, without setting it.
            FloorTable::Series times;
            for (int run = 0; run < 5; ++run) {
                QElapsedTimer timer;
                runUntilDone([&](const std::function<void()> &done) {
                    timer.start();
                    findMessageBox(autoInsert.document(), [done](const PageDocument::QuickInsert &) { done(); });
                });
                times.values.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            std::printf("%s: the box found from the document: median %.2f ms\n", page.label, times.median());
        }
        quorvantRun();
        floorRun();
        FloorTable::Series quorvant;
        FloorTable::Series floor;
        FloorTable::alternate(page.runs, quorvantRun, floorRun, quorvant, floor);
        if (failed) {
            std::fprintf(stderr, "%s: the message did not reach the text area (%d message boxes)\n", page.label,
                         boxes);
            return 1;
        }
        FloorTable::printRow(page.label, "ms", quorvant, floor);
    }
    return 0;
}
