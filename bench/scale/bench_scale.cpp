// The program's everyday actions at a heavy user's scale: a data folder with
// N saved messages, N forums and N watched threads, the real main window on
// the platform QT_QPA_PLATFORM names, each action timed in-process from the
// command to the window painted again (grab). One table: entries x action ->
// median milliseconds over the rounds, and the growth of the resident memory
// where it matters.
//
// Run:  QT_QPA_PLATFORM=offscreen build/bin/bench_scale [N ...]   (default 1000 10000)
// As root add QTWEBENGINE_DISABLE_SANDBOX=1. Works in temporary data and
// config folders, never in the user's own.

#include "support/NamedChild.h"
#include "app/DataFolder.h"
#if __has_include("app/PausedSettingsWriter.h")
#include "app/PausedSettingsWriter.h"
// Set when the paused writer's header exists. The timed flush in measureDraft() and the question
// handler in main() are compiled under it, so the benchmark also builds in a tree without that
// header.
#define HAS_DRAFT_WRITER 1
#endif
#include "app/SettingsStore.h"
#include "messages/Form3.h"
#include "messages/SavedMessages.h"
#include "support/FakeCurrentPage.h"
#include "kit/widgets/MessageBox.h"
#include "ui/main/Form1.h"
#include "ui/main/Program.h"
#include "ui/main/StartPage.h"
#include "watch/WatchPane.h"
#include "watch/WatchListFiles.h"
#include "webforms/ForumsPane.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int rounds = 3;

// Resident memory of this process in MiB, from the second field of statm, which counts pages,
// taken here as 4096 bytes: 25600 pages give 100. Returns 0 when the file can't be read or has too
// few fields.
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024.0 * 1024.0) : 0;
}

// Lets the event loop run (delayed layouts, posted events, timers due) for
// a moment.
void settle(int milliseconds = 0)
{
    // The body runs before the time is checked, so settle() with 0 still gives pending events one
    // pass of up to 5 ms. A larger value repeats such passes until that much time has gone by.
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (timer.elapsed() < milliseconds);
}

// Wall time of work in milliseconds. Whatever must count, such as settle() and grab(), has to be
// inside the callable, and preparation has to stay outside it.
double timeIt(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Sorts its own copy and takes the element at size / 2: index 1 of three rounds, index 2 of five
// keystrokes. An even count gives the upper of the two middle values. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A failed open or a short write is told on stderr and the run goes on, so look there first when a
// row's time seems too small.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

// Writes the files the program reads at its start. Entry i sits at the same position in each list,
// so for i = 7 posts.txt holds the thread address on forum7.example and sizes.txt holds 20007.
void fillDataFolder(const QString &folder, int entries)
{
    QByteArray messages, posts, sizes, forums;
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        messages += "Saved message number " + n + "[br]with a second line of text|Subject " + n + "\r\n";
        posts += "http://forum" + n + ".example/thread/" + n + "/page-1\r\n\r\n";
        sizes += QByteArray::number(20000 + i) + "\r\n\r\n";
        forums += "http://forum" + n + ".example/posting.php?mode=reply|user" + n + "|\r\n\r\n";
    }
    writeFile(folder + QStringLiteral("/messages.txt"), messages);
    writeFile(folder + QStringLiteral("/posts.txt"), posts);
    writeFile(folder + QStringLiteral("/sizes.txt"), sizes);
    writeFile(folder + QStringLiteral("/posts2.txt"), forums);
    writeFile(folder + QStringLiteral("/htmltemp.txt"), "\r\n");
}

// One line of the final table. A negative memoryMiB prints as an empty cell, which keeps "not
// measured" apart from a measured growth of 0.
struct Row {
    QString action;
    int entries;
    double ms;
    double memoryMiB; // < 0: not measured
};

// Filled by row() in the order of the measurements and printed once by main() at the end.
std::vector<Row> table;

// Keeps the result for the table and tells it on stderr at once, so a long run shows progress
// while stdout carries nothing but the finished table.
void row(const QString &action, int entries, double ms, double memory = -1)
{
    table.push_back({action, entries, ms, memory});
    std::fprintf(stderr, "  %-46s %7d %10.1f ms\n", qPrintable(action), entries, ms);
}

// The program is owned here, the window is only pointed to. Assigning {} destroys the program and
// clears the pointer together, so pointers taken from the window must not be used after that.
struct StartedWindow {
    std::unique_ptr<Program> program;
    Form1 *window = nullptr;
};

// Builds the program and its window as one timed unit. The ender is replaced by an empty function
// before the window loads, and the closing grab() forces a full paint, so the time covers layout
// and drawing as well as loading.
StartedWindow start()
{
    StartedWindow started;
    started.program = std::make_unique<Program>();
    started.program->setProcessEnder([] {});
    started.program->loadMainWindow();
    started.window = started.program->mainWindow();
    started.window->show();
    settle();
    started.window->grab();
    return started;
}

void measureAt(int entries)
{
    QTemporaryDir data;
    fillDataFolder(data.path(), entries);
    setDataFolderForTesting(data.path());
    // A draft left under this key would be loaded at the start and add to its time. measureDraft()
    // measures that case by itself.
    removeSetting(QStringLiteral("data"), QStringLiteral("lastMessage"));
    writeSetting(QStringLiteral("Settings"), QStringLiteral("showHelp"), QStringLiteral("0"));

    std::vector<double> starts;
    double memory = 0;
    StartedWindow started;
    for (int i = 0; i < rounds; ++i) {
        // The window of the round before is torn down outside the timed part, and the pause lets
        // its posted events run before the memory baseline is read. Otherwise two windows would
        // overlap in the figures.
        started = {};
        settle(50);
        const double before = residentMiB();
        starts.push_back(timeIt([&] { started = start(); }));
        // Overwritten each round, so the table shows the growth of the last start, not a median.
        // The window of that last round stays open and serves the measurements below.
        memory = residentMiB() - before;
    }
    row(QStringLiteral("start to the main window, painted"), entries, median(starts), memory);
    Form1 *window = started.window;

    QStringList forums;
    for (int r = 0; r < child<QListWidget>(*window, "lstPosts2")->count(); ++r)
        forums << child<QListWidget>(*window, "lstPosts2")->item(r)->text();
    const qsizetype pageChars = StartPage::html(QStringLiteral("Quorvant"), forums).size();
    std::fprintf(stderr, "  start page: %lld characters\n", static_cast<long long>(pageChars));

    // The saved-messages dialog.
    std::vector<double> opens, deletes, saves;
    for (int i = 0; i < rounds; ++i) {
        // The click must return with a Form3 among the window's children, since the result of
        // findChild() is used unchecked. The grab() counts the painting of the filled list.
        opens.push_back(timeIt([&] {
            child<QToolButton>(*window, "cmdLoad")->click();
            settle();
            window->findChild<Form3 *>()->grab();
        }));
        // Looked up anew each round, because the dialog is unloaded before the save is timed. The
        // rounds select rows 1, 2 and 3, so the first row is left alone.
        Form3 *form = window->findChild<Form3 *>();
        deletes.push_back(timeIt([&] {
            form->List1->setCurrentRow(i + 1);
            form->Command1->click();
            settle();
            form->grab();
        }));
        window->unloadSavedMessagesDialog();
        settle();
        saves.push_back(timeIt([&] {
            child<QToolButton>(*window, "cmdSave")->click();
            settle();
        }));
    }
    row(QStringLiteral("Load dialog, open to painted"), entries, median(opens));
    row(QStringLiteral("delete message"), entries, median(deletes));
    row(QStringLiteral("Save one message"), entries, median(saves));

    // Forums: add the page shown, remove it again, a key in the user name.
    FakeCurrentPage page;
    child<ForumsPane>(*window, "Frame4")->setCurrentPage(&page);
    child<QTabBar>(*window, "TabStrip2")->setCurrentIndex(0);
    settle();
    std::vector<double> adds, removes, keys;
    for (int i = 0; i < rounds; ++i) {
        page.location = QStringLiteral("http://new%1.example/forum").arg(i);
        adds.push_back(timeIt([&] {
            child<QPushButton>(*window, "cmdAdd2")->click();
            settle();
            window->grab();
        }));
        removes.push_back(timeIt([&] {
            child<QPushButton>(*window, "cmdDel2")->click();
            settle();
            window->grab();
        }));
    }
    // Selects a login in the middle of the list, row 500 of 1000, so the keys typed next change an
    // entry far from both ends.
    child<QListWidget>(*window, "lstPosts2")->setCurrentRow(entries / 2);
    settle();
    for (int i = 0; i < 5; ++i) {
        keys.push_back(timeIt([&] {
            child<QLineEdit>(*window, "txtUsername")->insert(QStringLiteral("k"));
            settle();
        }));
    }
    row(QStringLiteral("Add a forum"), entries, median(adds));
    row(QStringLiteral("Remove a forum"), entries, median(removes));
    row(QStringLiteral("One keystroke in the user name box"), entries, median(keys));
    // The save that follows the pause (or the key, where it is saved at once).
    child<QLineEdit>(*window, "txtUsername")->insert(QStringLiteral("k"));
    // Timed once, not as a median. The key typed just before, outside the timing, leaves a change
    // to save, and saveLogins() is called directly so that the pause itself is not counted.
    row(QStringLiteral("Save of the logins after the pause"), entries, timeIt([&] {
            child<ForumsPane>(*window, "Frame4")->saveLogins();
        }));
    // A post watched, then its first size: the watch list's two saves, in
    // place at the files' ends, beside the whole rewrite of both files.
    {
        const WatchListFileContents watched = loadWatchListFiles();
        QStringList posts = watched.posts;
        QStringList sizes = watched.sizes;
        WrittenWatchLists written;
        // An untimed save first, so that written already matches the files when the first timed
        // save at their ends is made.
        saveWatchListFiles(posts, sizes, watched.styles, written);
        std::vector<double> whole, ends;
        for (int i = 0; i < rounds; ++i) {
            posts << QStringLiteral("http://new.example/t/%1").arg(i);
            sizes << QStringLiteral("0");
            ends.push_back(timeIt([&] { saveWatchListFiles(posts, sizes, watched.styles, written); }));
            sizes.last() = QStringLiteral("12345");
            // Added to the time of the save above, so one entry in ends covers both saves of a
            // post: its new line with size 0, then that last size changed to 12345. The whole
            // rewrite is likewise timed as a pair.
            ends.back() += timeIt([&] { saveWatchListFiles(posts, sizes, watched.styles, written); });
            whole.push_back(timeIt([&] {
                saveWatchListFiles(posts, sizes, watched.styles);
                saveWatchListFiles(posts, sizes, watched.styles);
            }));
            // The two saves above went past written, so it no longer describes the files. It is
            // emptied and filled again by an untimed save before the next round.
            written = {};
            saveWatchListFiles(posts, sizes, watched.styles, written);
        }
        row(QStringLiteral("Watch a post and its first size: saves at the ends"), entries, median(ends));
        row(QStringLiteral("the same two saves rewriting both files"), entries, median(whole));
    }

    // "Your Posts" and the new replies of a check run: the list on screen
    // against the list hidden, filled the way a run fills it (at most every
    // 50 ms, here 200 additions).
    std::vector<double> tabs;
    for (int i = 0; i < rounds; ++i) {
        // Goes back to the first tab outside the timing. Setting the index a tab bar already has
        // changes nothing, so without this the later rounds would time no switch.
        child<QTabBar>(*window, "TabStrip2")->setCurrentIndex(0);
        settle();
        tabs.push_back(timeIt([&] {
            child<QTabBar>(*window, "TabStrip2")->setCurrentIndex(1);
            settle();
            window->grab();
        }));
    }
    row(QStringLiteral("\"Your Posts\" tab to painted"), entries, median(tabs));
    // 10000 entries are added 50 at a time. Below 200 entries the division gives 0, and a step of
    // 0 would never end the loop below, hence the minimum of 1.
    const int batch = std::max(1, entries / 200);
    for (int onScreen = 0; onScreen < 2; ++onScreen) {
        child<WatchPane>(*window, "Frame3")->selectView(onScreen ? 1 : 0);
        std::vector<double> runs;
        for (int i = 0; i < rounds; ++i) {
            child<QListWidget>(*window, "lstNew")->clear();
            settle();
            runs.push_back(timeIt([&] {
                for (int done = 0; done < entries; done += batch) {
                    QStringList found;
                    // The upper bound cuts the last batch short: 1003 entries in steps of 5 end
                    // with a batch of 3.
                    for (int k = done; k < std::min(entries, done + batch); ++k)
                        found << QStringLiteral("http://forum%1.example/thread/%1/page-1").arg(k);
                    child<QListWidget>(*window, "lstNew")->addItems(found);
                    // The event loop runs after each batch, so a list on screen pays for its
                    // updates during the run, not once at the end.
                    settle();
                }
                window->grab();
            }));
        }
        row(onScreen ? QStringLiteral("New replies listed, list on screen") : QStringLiteral("New replies listed, list hidden"),
            entries, median(runs));
    }

    // page is declared after started and would be destroyed before it. Ending the program here
    // makes sure the page and the data folder still exist while it closes.
    started = {};
    settle(50);
}

void measureDraft(int mebibytes)
{
    QTemporaryDir data;
    fillDataFolder(data.path(), 10);
    setDataFolderForTesting(data.path());
    QString draft;
    const QString line = QStringLiteral("A long draft kept from the last run, line after line of it.\n");
    // size() counts characters, and the line is 60 of them, all ASCII. For 5 MiB the loop stops
    // after 87382 lines, at 5242920 characters, the first length not below 5242880.
    while (draft.size() < mebibytes * 1024 * 1024)
        draft += line;
    writeSetting(QStringLiteral("data"), QStringLiteral("lastMessage"), draft);
    std::vector<double> starts;
    StartedWindow started;
    for (int i = 0; i < rounds; ++i) {
        started = {};
        settle(50);
        starts.push_back(timeIt([&] { started = start(); }));
    }
    row(QStringLiteral("start with a %1 MiB draft").arg(mebibytes), 1, median(starts));
    std::vector<double> keys;
    for (int i = 0; i < 5; ++i) {
        keys.push_back(timeIt([&] {
            child<QLineEdit>(*started.window, "txtSubject")->insert(QStringLiteral("s"));
            settle();
        }));
    }
    row(QStringLiteral("One key in Subject, %1 MiB draft").arg(mebibytes), 1, median(keys));
    // The save that follows the pause.
    child<QLineEdit>(*started.window, "txtSubject")->insert(QStringLiteral("s"));
#ifdef HAS_DRAFT_WRITER
    // Calls the writer directly instead of waiting for its pause, so the row shows the cost of the
    // write alone. The key typed before it is outside the timing.
    row(QStringLiteral("Save of the subject after the pause, %1 MiB draft").arg(mebibytes), 1,
        timeIt([&] { only<PausedSettingsWriter>(*started.window)->flush(); }));
#endif
    // The program ends before the setting is removed, so a draft written while it closes is
    // removed too.
    started = {};
    removeSetting(QStringLiteral("data"), QStringLiteral("lastMessage"));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    // Both variables must be set before QApplication is built, because Qt reads its environment
    // while starting. The bus address leads nowhere, which keeps the run apart from the desktop
    // session.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-bus");
    QApplication app(argc, argv);
    // No box may wait for a click: each is told on stderr instead.
    setMessageBoxHandler([](const MessageBoxRequest &box) {
        std::fprintf(stderr, "message box: %s\n", qPrintable(box.text.left(200)));
    });
#ifdef HAS_DRAFT_WRITER
    // A delete or a removal that asks first is answered Yes.
    setQuestionHandler([](const MessageBoxRequest &) { return true; });
#endif
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {1000, 10000};
    for (int entries : sizes)
        measureAt(entries);
    measureDraft(5);
    std::printf("| action | entries | median ms | memory MiB |\n|---|---|---|---|\n");
    for (const Row &r : table) {
        std::printf("| %s | %d | %.1f | %s |\n", qPrintable(r.action), r.entries, r.ms,
                    r.memoryMiB < 0 ? "" : qPrintable(QString::number(r.memoryMiB, 'f', 0)));
    }
    return 0;
}
