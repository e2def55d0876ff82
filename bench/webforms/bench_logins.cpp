// Times saving and loading the forum list with 1,000 forums, every one with a
// password, as the "Your Forums" tab does it (the save runs on every
// keystroke in the login boxes).
//
// Run:  QT_QPA_PLATFORM=offscreen build-logins/bin/bench_logins [rounds]
//
// Works in a temporary data folder and a temporary config folder (the
// password key), never in the user's own.

#include "app/DataFolder.h"
#include "app/FileIo.h"
#include "webforms/ForumsPane.h"
#include "webforms/LoginFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int forumCount = 1000;

double medianMilliseconds(int rounds, const std::function<void()> &work)
{
    std::vector<double> times;
    times.reserve(size_t(rounds));
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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

    QListWidget lstPosts2;
    QListWidget lstLogins;
    QLineEdit txtUsername;
    QLineEdit txtPassword;
    QPushButton cmdAdd2;
    QPushButton cmdDel2;
    ForumsPane::Controls controls;
    controls.lstPosts2 = &lstPosts2;
    controls.lstLogins = &lstLogins;
    controls.txtUsername = &txtUsername;
    controls.txtPassword = &txtPassword;
    controls.cmdAdd2 = &cmdAdd2;
    controls.cmdDel2 = &cmdDel2;
    ForumsPane pane(controls);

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
    const double save = medianMilliseconds(rounds, [&] { ok = pane.saveLogins() && ok; });
    const qint64 size = QFileInfo(loginFilePath()).size();
    const double load = medianMilliseconds(rounds, [&] { ok = pane.loadLogins().ok && ok; });
    ok = ok && lstPosts2.count() == forumCount && pane.forums().constFirst().login == forums.constFirst().login;

    // The save split into its parts: protecting and encoding, then the write.
    PasswordProtector protector;
    QByteArray bytes;
    const double encode = medianMilliseconds(rounds, [&] { encodeLoginFile(forums, protector, &bytes); });

    QList<ForumLogin> gathered;
    const double gather = medianMilliseconds(rounds, [&] { gathered = pane.forums(); });
    const QString scratch = root.filePath(QStringLiteral("files/scratch.txt"));
    const double write = medianMilliseconds(rounds, [&] { ok = writeFileAtomically(scratch, bytes, true).isEmpty() && ok; });

    std::printf("forums: %d, file: %lld bytes, rounds: %d\n", forumCount, static_cast<long long>(size), rounds);
    std::printf("saveLogins  median %.3f ms  (goal < 5 ms)\n", save);
    std::printf("  of which protect + encode  median %.3f ms\n", encode);
    std::printf("  of which reading the lists  median %.3f ms\n", gather);
    std::printf("  of which the atomic write  median %.3f ms\n", write);
    std::printf("loadLogins  median %.3f ms  (goal < 20 ms)\n", load);
    if (!ok) {
        std::printf("a save or load failed\n");
        return 1;
    }
    return 0;
}
