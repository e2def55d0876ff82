// Times saving and loading the forum list with 1,000 forums, every one with a
// password, as the "Your Forums" tab does it (the save runs on every
// keystroke in the login boxes).
//
// Run:  QT_QPA_PLATFORM=offscreen build-logins/bin/bench_logins [rounds]
// On a RAM disk, to leave the disk's sync out of the figures:
//       TMPDIR=/dev/shm QT_QPA_PLATFORM=offscreen build-logins/bin/bench_logins
//
// Works in a temporary data folder and a temporary config folder (the
// password key), never in the user's own.

#include "support/NamedChild.h"
#include "app/DataFolder.h"
#include "app/FileIo.h"
#include "webforms/ForumsPane.h"
#include "webforms/LoginFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int forumCount = 1000;

struct Timing {
    double wall = 0; // median wall-clock milliseconds
    double cpu = 0;  // median CPU milliseconds of this thread (less skewed on a busy machine)
};

double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

Timing measure(int rounds, const std::function<void()> &work)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        const double cpuStart = threadCpuMilliseconds();
        timer.start();
        work();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMilliseconds() - cpuStart);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    for (const char *sub : {"config", "data", "files"})
        QDir().mkpath(root.filePath(QString::fromLatin1(sub)));
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    setDataFolderForTesting(root.filePath(QStringLiteral("files")));

    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;

    ForumsPane pane;
    const QListWidget &lstPosts2 = *child<QListWidget>(pane, "lstPosts2");

    // 1,000 forums with clear passwords; the first save protects them all.
    QList<ForumLogin> forums;
    for (int i = 0; i < forumCount; ++i) {
        ForumLogin forum;
        forum.address = QStringLiteral("http://forum%1.example.com/posting.php?mode=newtopic&f=%2").arg(i).arg(i % 37);
        forum.login = makeLogin(QStringLiteral("member_%1").arg(i), QStringLiteral("Pa55word-%1!x").arg(i * 7919));
        forums.append(forum);
    }
    QByteArray clear;
    for (const ForumLogin &forum : std::as_const(forums))
        clear += (forum.address + QLatin1Char('|') + forum.login + QStringLiteral("\r\n\r\n")).toUtf8();
    QFile file(loginFilePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(clear) != clear.size())
        return 1;
    file.close();

    const ForumsPane::LoadReport first = pane.loadLogins();
    if (!first.ok || lstPosts2.count() != forumCount || !pane.saveLogins())
        return 1;

    bool ok = true;
    const Timing save = measure(rounds, [&] { ok = pane.saveLogins() && ok; });
    const qint64 size = QFileInfo(loginFilePath()).size();
    const Timing load = measure(rounds, [&] { ok = pane.loadLogins().ok && ok; });
    ok = ok && lstPosts2.count() == forumCount && pane.forums().constFirst().login == forums.constFirst().login;

    // The save split into its parts: reading the lists, protecting and
    // encoding, then the atomic write (QSaveFile, synced to disk).
    QList<ForumLogin> gathered;
    const Timing gather = measure(rounds, [&] { gathered = pane.forums(); });
    PasswordProtector protector;
    QByteArray bytes;
    const Timing encode = measure(rounds, [&] { encodeLoginFile(gathered, protector, &bytes); });
    const QString scratch = root.filePath(QStringLiteral("files/scratch.txt"));
    const Timing write = measure(rounds, [&] { ok = writeFileAtomically(scratch, bytes, true).ok && ok; });

    std::printf("forums: %d, file: %lld bytes, rounds: %d, medians in ms (wall / thread CPU)\n", forumCount,
                static_cast<long long>(size), rounds);
    std::printf("saveLogins   %7.3f / %7.3f   (goal < 5 ms)\n", save.wall, save.cpu);
    std::printf("  reading the lists        %7.3f / %7.3f\n", gather.wall, gather.cpu);
    std::printf("  protecting and encoding  %7.3f / %7.3f\n", encode.wall, encode.cpu);
    std::printf("  atomic write             %7.3f / %7.3f\n", write.wall, write.cpu);
    std::printf("loadLogins   %7.3f / %7.3f   (goal < 20 ms)\n", load.wall, load.cpu);
    if (!ok) {
        std::printf("a save or load failed\n");
        return 1;
    }
    return 0;
}
