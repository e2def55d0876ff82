// The reply check beside its floor: a check run over 1,000 watched threads of
// 20 KiB each (ReplyChecker, its probe and the watch lists, every tenth
// thread grown) against floor_client making the same 1,000 requests, both
// fetching from floor_client's loopback server. Alternating runs; rows for
// the wall time and for the CPU time. Then the same run as the main window
// makes it: the "Your Posts" pane with its list boxes, its status texts going
// to the window's status bar (on the platform QT_QPA_PLATFORM names). Exit
// status 1 when a run goes wrong.

#include "support/NamedChild.h"
#include "FloorTable.h"

#include "ui/main/StatusBar1.h"
#include "watch/ReplyChecker.h"
#include "watch/StringWatchLists.h"
#include "watch/WatchPane.h"

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <cstdio>
#include <ctime>
#include <utility>

namespace {

constexpr int threadCount = 1000;
constexpr int bodyBytes = 20480;

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString client = QCoreApplication::applicationDirPath() + QStringLiteral("/floor_client");
    QProcess server;
    server.start(client, {QStringLiteral("serve")});
    if (!server.waitForStarted() || !server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const quint16 port = quint16(server.readLine().trimmed().toUInt());

    StringWatchLists lists;
    for (int i = 0; i < threadCount; ++i)
        lists.appendEntry(QStringLiteral("http://127.0.0.1/size/") + QString::number(bodyBytes)
                              + QStringLiteral("/thread") + QString::number(i),
                          i % 10 == 0 ? QStringLiteral("10000") : QString::number(bodyBytes));
    ReplyChecker plainChecker(lists, port);

    QMainWindow window;
    auto *statusBar = new StatusBar1(&window);
    window.setStatusBar(statusBar);
    auto *pane = new WatchPane(port, &window);
    window.setCentralWidget(pane);
    QObject::connect(pane, &WatchPane::statusText, statusBar, &StatusBar1::setPanelText);
    for (int i = 0; i < threadCount; ++i) {
        child<QListWidget>(*pane, "lstPosts")->addItem(lists.postAt(i));
        child<QListWidget>(*pane, "lstSizes")->addItem(lists.sizeAt(i));
    }
    pane->selectView(1);
    window.resize(1000, 700);
    window.show();

    ReplyChecker *activeChecker = &plainChecker;
    bool failed = false;

    FloorTable::Series quorvantCpu;
    FloorTable::Series floorCpu;
    const auto quorvantRun = [&] {
        ReplyChecker &checker = *activeChecker;
        int found = 0;
        bool finished = false;
        QEventLoop loop;
        const auto onFound = QObject::connect(&checker, &ReplyChecker::newReplyFound, &loop, [&] { ++found; });
        const auto onFinished = QObject::connect(&checker, &ReplyChecker::finished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        // A post that cannot be fetched no longer ends the run; it spoils the figure.
        const auto onFailed = QObject::connect(&checker, &ReplyChecker::postFailed, &loop, [&] { failed = true; });
        const double cpuBefore = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        checker.startReplyCheck();
        if (checker.isRunning())
            loop.exec();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        quorvantCpu.values.push_back(cpuSeconds() - cpuBefore);
        QObject::disconnect(onFound);
        QObject::disconnect(onFinished);
        QObject::disconnect(onFailed);
        if (!finished || found != threadCount / 10)
            failed = true;
        return seconds;
    };
    const auto floorRun = [&] {
        QProcess fetch;
        fetch.start(client, {QStringLiteral("fetch"), QString::number(port), QString::number(threadCount),
                             QString::number(bodyBytes)});
        if (!fetch.waitForFinished(120000) || fetch.exitCode() != 0) {
            failed = true;
            return 0.0;
        }
        const QList<QByteArray> figures = fetch.readAllStandardOutput().trimmed().split(' ');
        floorCpu.values.push_back(figures.value(1).toDouble());
        return figures.value(0).toDouble();
    };

    quorvantRun();
    floorRun();
    quorvantCpu.values.clear();
    floorCpu.values.clear();
    FloorTable::Series quorvant;
    FloorTable::Series floor;
    // A run takes a fraction of a second and the wall time is mostly the
    // kernel's and the scheduler's: many pairs, so that the median and the
    // pair ratios are not one busy moment of the machine.
    FloorTable::alternate(21, quorvantRun, floorRun, quorvant, floor);
    const FloorTable::Series plainCpu = std::exchange(quorvantCpu, {});
    const FloorTable::Series plainFloorCpu = std::exchange(floorCpu, {});

    activeChecker = pane->replyChecker();
    quorvantRun();
    quorvantCpu.values.clear();
    FloorTable::Series inWindow;
    FloorTable::Series windowFloor;
    FloorTable::alternate(11, quorvantRun, floorRun, inWindow, windowFloor);
    server.closeWriteChannel();
    server.waitForFinished(5000);
    if (failed || child<QListWidget>(*pane, "lstNew")->count() != threadCount / 10) {
        std::fprintf(stderr, "a check run or the floor client went wrong\n");
        return 1;
    }
    FloorTable::printRow("Reply check, 1,000 threads of 20 KiB on loopback | raw C client, same requests", "s",
                         quorvant, floor);
    FloorTable::printRow("Reply check, CPU time | raw C client, CPU time", "s", plainCpu, plainFloorCpu);
    FloorTable::printRow("Reply check in the window's pane, status bar shown | raw C client, same requests", "s",
                         inWindow, windowFloor);
    FloorTable::printRow("Reply check in the window's pane, CPU time | raw C client, CPU time", "s", quorvantCpu,
                         floorCpu);
    return 0;
}
