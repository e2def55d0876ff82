// The record of the login each watched thread was measured with, and its
// file.
#include "TestMain.h"

#include "watch/WatchedLogins.h"

#include "app/DataFolder.h"

#include <QDateTime>
#include <QFile>

namespace {

QNetworkCookie lasting(const QByteArray &name)
{
    QNetworkCookie cookie(name, "value");
    cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    return cookie;
}

} // namespace

class TestWatchedLogins : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recordsTheCookiesSent();
    void keptInItsFile();
};

void TestWatchedLogins::recordsTheCookiesSent()
{
    WatchedLogins logins;
    const QString thread = QStringLiteral("http://forum.example/t/1");
    logins.record(thread, {lasting("mybbuser"), QNetworkCookie("sid", "1"), lasting("mybbuser"), lasting("a b;c")});
    QCOMPARE(logins.cookieNames(thread),
             (QStringList{QStringLiteral("mybbuser"), QStringLiteral("a%20b%3Bc"), QStringLiteral("sid")}));
    QVERIFY(!logins.loginGone(thread, {QNetworkCookie("mybbuser", "new"), QNetworkCookie("a b;c", "x"),
                                       QNetworkCookie("sid", "2")}));
    QVERIFY(logins.loginGone(thread, {QNetworkCookie("a b;c", "x"), QNetworkCookie("sid", "2")}));
    // A cookie without an expiry date counts while the program runs...
    QVERIFY(logins.loginGone(thread, {QNetworkCookie("mybbuser", "new"), QNetworkCookie("a b;c", "x")}));
    // ...but is not kept for the next start, when the browser has dropped it.
    QCOMPARE(logins.save(), QString());
    const WatchedLogins nextStart = WatchedLogins::load();
    QCOMPARE(nextStart.cookieNames(thread), (QStringList{QStringLiteral("mybbuser"), QStringLiteral("a%20b%3Bc")}));
    QVERIFY(!nextStart.loginGone(thread, {QNetworkCookie("mybbuser", "new"), QNetworkCookie("a b;c", "x")}));
    // A thread without a record is judged by its size alone.
    QVERIFY(!logins.loginGone(QStringLiteral("http://forum.example/t/2"), {}));
    // Measured again as a guest: nothing to lose.
    logins.record(thread, {});
    QCOMPARE(logins.cookieNames(thread), QStringList{});
    QVERIFY(!logins.loginGone(thread, {}));
}

void TestWatchedLogins::keptInItsFile()
{
    WatchedLogins logins;
    logins.record(QStringLiteral("http://b.example/t?id=2"), {lasting("express.sid")});
    logins.record(QStringLiteral("http://a.example/t?id=1"), {lasting("mybbuser"), lasting("mybb[lastvisit]")});
    logins.record(QStringLiteral("http://c.example/gone"), {lasting("x")});
    logins.keepOnly({QStringLiteral("http://a.example/t?id=1"), QStringLiteral("http://b.example/t?id=2")});
    QCOMPARE(logins.save(), QString());

    QFile file(dataFilePath(QString::fromLatin1(WatchedLogins::fileName)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Names only, never a cookie's value.
    QCOMPARE(file.readAll(), QByteArray("http://a.example/t?id=1\r\n\r\nmybbuser mybb%5Blastvisit%5D\r\n\r\n"
                                        "http://b.example/t?id=2\r\n\r\nexpress.sid\r\n\r\n"));
    QCOMPARE(WatchedLogins::load(), logins);

    // A missing file, or a last address without names, is no record.
    QVERIFY(file.remove());
    QCOMPARE(WatchedLogins::load(), WatchedLogins());
    QCOMPARE(WatchedLogins::fromFileLines({QStringLiteral("http://a.example/"), QString()}), WatchedLogins());
}

QUORVANT_TEST_GUILESS_MAIN(TestWatchedLogins)
#include "test_watched_logins.moc"
