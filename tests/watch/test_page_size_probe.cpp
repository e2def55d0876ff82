// The page-size probe on real sockets against a raw loopback server.
#include "TestMain.h"

#include "RawHttpServer.h"

#include "watch/PageSizeProbe.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QSignalSpy>

#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Pieces = QList<QByteArray>;

// The blank line that ends a response head. The rows build heads with it, and bodySize() looks for
// it to find where the body starts.
const QByteArray crlf2 = "\r\n\r\n";

// Takes the first argument of each recorded signal as text, in the order of emission, so a whole
// run can be compared with one list.
QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).toString());
    return out;
}

} // namespace

// The probe is given the server's port in its constructor, so the addresses in these tests carry
// none. Most spies are attached before start(), because start() itself already emits signals. The
// server is declared before the probe and so outlives it.
class TestPageSizeProbe : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sendsTheRequestAndReportsStages_data();
    void sendsTheRequestAndReportsStages();
    void measuresArrivals_data();
    void measuresArrivals();
    void measuresALargePageClosedAtOnce();
    void measuresAHeadLongerThan64KiB();
    void socketErrorsFail_data();
    void socketErrorsFail();
    void failureToStart();
    void secondStartAbandonsTheFirst();
    void inactivityLimit_data();
    void inactivityLimit();
    void endlessHeadFails();
    void measuresTheThreadsLaterPages_data();
    void measuresTheThreadsLaterPages();
    void laterPageThatFailsFailsTheThread();
    void everyPageEnds_data();
    void everyPageEnds();
};

// The request is compared byte for byte, so the order of the header lines counts too. An address
// without a path asks for "/", and one without a scheme is accepted as it is.
void TestPageSizeProbe::sendsTheRequestAndReportsStages_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("request");

    QTest::newRow("bare host") << "http://127.0.0.1"
                               << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                             "Accept: */*\r\n\r\n");
    QTest::newRow("path") << "127.0.0.1/forum/thread.html"
                          << QByteArray("GET /forum/thread.html HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                        "Connection: close\r\nAccept: */*\r\n\r\n");
    QTest::newRow("query") << "http://127.0.0.1/t?id=5&page=2"
                           << QByteArray("GET /t?id=5&page=2 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                         "Connection: close\r\nAccept: */*\r\n\r\n");
}

void TestPageSizeProbe::sendsTheRequestAndReportsStages()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, request);

    RawHttpServer server;
    // The second word of the request line is the path, for example /t?id=5&page=2, so the server
    // answers the very path that the row expects to be asked for.
    const QByteArray path = request.split(' ').at(1);
    server.setResponse(path, pageResponse(pageBody(321)));

    PageSizeProbe probe(server.port());
    QSignalSpy stages(&probe, &PageSizeProbe::stageChanged);
    QSignalSpy progress(&probe, &PageSizeProbe::progressChanged);
    QSignalSpy completed(&probe, &PageSizeProbe::completed);
    QSignalSpy failed(&probe, &PageSizeProbe::failed);
    probe.start(address);
    // These checks run before the event loop turns, so the busy state, the first stage and the
    // empty text that clears old progress have to come from start() itself.
    QVERIFY(probe.isBusy());
    QCOMPARE(texts(stages), QStringList{QStringLiteral("Connecting to the web server")});
    QCOMPARE(texts(progress), QStringList{QString()});

    QTRY_COMPARE(completed.count(), 1);
    // The size is that of the body alone; the head is not counted.
    QCOMPARE(completed.at(0).at(0).value<qint32>(), 321);
    QCOMPARE(failed.count(), 0);
    QVERIFY(!probe.isBusy());
    QCOMPARE(server.requests(), QList<QByteArray>{request});

    const QStringList seen = texts(stages);
    QCOMPARE(seen.mid(0, 3), (QStringList{QStringLiteral("Connecting to the web server"),
                                          QStringLiteral("Sending request"),
                                          QStringLiteral("Request completed")}));
    // TCP decides how many arrivals the response is split into, so at least one "Receiving
    // response" is required and not an exact number.
    QVERIFY(seen.size() > 3);
    for (const QString &text : seen.mid(3))
        QCOMPARE(text, QStringLiteral("Receiving response"));
}

void TestPageSizeProbe::measuresArrivals_data()
{
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<qint32>("size");
    // Progress texts after the clearing at the start.
    QTest::addColumn<QStringList>("progress");

    const QByteArray status = "HTTP/1.1 200 OK\r\n";
    // "HTTP/1 OK" has 9 bytes, the blank line adds 4 and the body 100, which makes 113 received
    // and 100 measured. No progress is expected, because the arrival that ends the head reports
    // none.
    QTest::newRow("113 bytes measure 100") << Pieces{"HTTP/1 OK" + crlf2 + QByteArray(100, 'x')} << 100
                                           << QStringList{};
    // The name of the header and the blank line are both cut between arrivals, so the head has to
    // be put together before it is read. The third piece ends it and brings 200 bytes without a
    // progress text; the fourth reports 400 of 800.
    QTest::newRow("head split across arrivals")
        << Pieces{status + "Content-Len", "gth: 800\r\n\r", "\n" + QByteArray(200, 'x'), QByteArray(200, 'y')} << 400
        << QStringList{QStringLiteral("Downloaded 400 from 800 (50%)")};
    QTest::newRow("blank line split in the middle")
        << Pieces{status + "Content-Length: 800\r\n", "\r\n" + QByteArray(100, 'x'), QByteArray(100, 'y')} << 200
        << QStringList{QStringLiteral("Downloaded 200 from 800 (25%)")};
    // The server closes after 200 of the 800 announced bytes and the result is 200. Content-Length
    // feeds the progress text, while the size is what really arrived.
    QTest::newRow("with Content-Length")
        << Pieces{status + "Content-Length: 800" + crlf2, QByteArray(200, 'x')} << 200
        << QStringList{QStringLiteral("Downloaded 200 from 800 (25%)")};
    QTest::newRow("without Content-Length")
        << Pieces{status + "Server: test" + crlf2, QByteArray(200, 'x')} << 200
        << QStringList{QStringLiteral("Downloaded 200 bytes")};
    // The total for the progress text is taken from the spelling "Content-Length". In lower case
    // the text falls back to plain bytes, and the measured size stays the same.
    QTest::newRow("lower-case content-length")
        << Pieces{status + "content-length: 800" + crlf2, QByteArray(200, 'x')} << 200
        << QStringList{QStringLiteral("Downloaded 200 bytes")};
    // 25 of 1000 is 2.5% and becomes 2, while 35 of 1000 is 3.5% and becomes 4: a half goes to the
    // even neighbour. Rounding halves up would show 3 for the first.
    QTest::newRow("half to even")
        << Pieces{status + "Content-Length: 1000" + crlf2, QByteArray(25, 'x'), QByteArray(10, 'x')} << 35
        << QStringList{QStringLiteral("Downloaded 25 from 1000 (2%)"), QStringLiteral("Downloaded 35 from 1000 (4%)")};
    // The body is counted as it comes over the wire. The first chunk with its lines is 1 + 2 + 5 +
    // 2 = 10 bytes and the closing one 5, so the size is 15 and not the 5 of "hello".
    QTest::newRow("chunked, chunk lines counted")
        << Pieces{status + "Transfer-Encoding: chunked" + crlf2, "5\r\nhello\r\n", "0\r\n\r\n"} << 15
        << QStringList{QStringLiteral("Downloaded 10 bytes"), QStringLiteral("Downloaded 15 bytes")};
    // The redirection is not followed; its own 12 bytes of body are the result.
    QTest::newRow("redirection measured itself")
        << Pieces{"HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1/elsewhere\r\n"
                  "Content-Length: 12" + crlf2 + "Moved there."} << 12
        << QStringList{};
    // A connection closed without a byte is a completed measurement of size 0, not a failure.
    QTest::newRow("closed at once") << Pieces{} << 0 << QStringList{};
    // Without a blank line there is no head to take off, so everything received counts: 7 + 5 =
    // 12. No progress is reported while the head has not ended.
    QTest::newRow("no head ever") << Pieces{"garbage", " more"} << 12 << QStringList{};
}

void TestPageSizeProbe::measuresArrivals()
{
    QFETCH(Pieces, pieces);
    QFETCH(qint32, size);
    QFETCH(QStringList, progress);

    RawHttpServer server;
    PageSizeProbe probe(server.port());
    QSignalSpy stages(&probe, &PageSizeProbe::stageChanged);
    QSignalSpy progressSpy(&probe, &PageSizeProbe::progressChanged);
    QSignalSpy completed(&probe, &PageSizeProbe::completed);
    probe.start(QStringLiteral("http://127.0.0.1/thread"));

    // No response is set for /thread, so the test takes over the connection and writes the pieces
    // itself.
    QTcpSocket *connection = server.nextHeldConnection();
    QVERIFY(connection);
    QTRY_VERIFY(texts(stages).contains(QStringLiteral("Request completed")));
    // One piece per arrival: the next is sent once the probe has taken the last.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        RawHttpServer::send(connection, pieces.at(i));
        // Without this wait TCP could join two pieces into one arrival. In the row "half to even"
        // the text for 25 bytes would then be missing.
        QTRY_COMPARE(texts(stages).count(QStringLiteral("Receiving response")), i + 1);
    }
    // The pieces are all in, but the probe reports nothing until the server closes. The close is
    // what ends a page, even when Content-Length has been reached.
    QCOMPARE(completed.count(), 0);
    connection->disconnectFromHost();
    QTRY_COMPARE(completed.count(), 1);
    QCOMPARE(completed.at(0).at(0).value<qint32>(), size);
    // The empty text in front is the clearing done by start(). The close adds neither a progress
    // text nor a stage.
    QCOMPARE(texts(progressSpy), QStringList{QString()} + progress);
    QCOMPARE(texts(stages).count(QStringLiteral("Receiving response")), pieces.size());
}

// The socket holds only a bounded amount for the probe; a page much larger
// than that, written at once and followed by the close, still counts whole.
void TestPageSizeProbe::measuresALargePageClosedAtOnce()
{
    RawHttpServer server;
    // The odd 17 bytes keep the body from being a whole number of blocks, so a last short read has
    // to be counted as well.
    const QByteArray body = pageBody(3 * 1024 * 1024 + 17);
    server.setResponse("/big", pageResponse(body));
    PageSizeProbe probe(server.port());
    QSignalSpy completed(&probe, &PageSizeProbe::completed);
    QSignalSpy progress(&probe, &PageSizeProbe::progressChanged);
    probe.start(QStringLiteral("127.0.0.1/big"));
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 20000);
    QCOMPARE(completed.at(0).at(0).value<qint32>(), qint32(body.size()));
    // The clearing at the start is one of these, so at least one text reports a download, and the
    // last one has to reach the full size.
    QVERIFY(progress.count() >= 2);
    QVERIFY(progress.last().at(0).toString().endsWith(QStringLiteral(" (100%)")));
}

void TestPageSizeProbe::measuresAHeadLongerThan64KiB()
{
    RawHttpServer server;
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 3000; ++i)
        head += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(60, 'f') + "\r\n";
    // The 3000 lines come to about 225 KiB. That is more than three times 64 KiB and still below
    // the 1 MiB at which the probe gives up on a head.
    QVERIFY(head.size() > 3 * 64 * 1024);
    const QByteArray body = pageBody(5000);
    server.setResponse("/longhead", head + "Content-Length: 5000\r\n\r\n" + body);
    PageSizeProbe probe(server.port());
    QSignalSpy completed(&probe, &PageSizeProbe::completed);
    probe.start(QStringLiteral("127.0.0.1/longhead"));
    QTRY_COMPARE(completed.count(), 1);
    QCOMPARE(completed.at(0).at(0).value<qint32>(), 5000);
}

void TestPageSizeProbe::socketErrorsFail_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("message");

    // The numbers in the messages are Qt's socket errors: 0 is a refused connection, 2 a host that
    // was not found.
    QTest::newRow("refused") << "http://127.0.0.1/x" << false
                             << "Error occurred.\r\nError #: 0\r\nConnection refused";
    // The server is listening in this row, so the error shows that the lookup failed before any
    // connection. The scheme is not recognised in capitals and stays part of what is looked up.
    QTest::newRow("scheme in capitals") << "HTTP://127.0.0.1/x" << true
                                        << "Error occurred.\r\nError #: 2\r\nHost not found";
    QTest::newRow("port in the address") << "127.0.0.1:81/x" << true
                                         << "Error occurred.\r\nError #: 2\r\nHost not found";
    QTest::newRow("empty address") << "" << true << "Error occurred.\r\nError #: 2\r\nHost not found";
}

void TestPageSizeProbe::socketErrorsFail()
{
    QFETCH(QString, address);
    QFETCH(bool, listening);
    QFETCH(QString, message);

    RawHttpServer server;
    // The server exists in both cases, so that the check for no requests at the end has something
    // to ask. The row "refused" points the probe at a closed port instead.
    PageSizeProbe probe(listening ? server.port() : RawHttpServer::closedPort());
    QSignalSpy stages(&probe, &PageSizeProbe::stageChanged);
    QSignalSpy completed(&probe, &PageSizeProbe::completed);
    QSignalSpy failed(&probe, &PageSizeProbe::failed);
    probe.start(address);
    QCOMPARE(failed.count(), 0); // reported by the socket later, not at the start
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), message);
    QVERIFY(!probe.isBusy());
    // The status keeps its last text; nothing else is reported afterwards.
    QCOMPARE(texts(stages).last(), QStringLiteral("Connecting to the web server"));
    QCOMPARE(completed.count(), 0);
    QVERIFY(server.requests().isEmpty());
}

// A socket that cannot even be opened is a failure to start, reported before
// start() returns.
void TestPageSizeProbe::failureToStart()
{
    RawHttpServer server;
    PageSizeProbe probe(server.port());
    QSignalSpy failed(&probe, &PageSizeProbe::failed);
    QSignalSpy completed(&probe, &PageSizeProbe::completed);

    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &old) == 0);
    // open() returns the lowest free descriptor. If 0 to 11 are in use it returns 12, and after
    // the close a limit of 12 allows just the numbers already taken, so the next socket cannot be
    // opened.
    const int lowest = ::open("/dev/null", O_RDONLY);
    QVERIFY(lowest >= 0);
    ::close(lowest);
    // The copy keeps the hard limit and lowers the soft one alone, so the process may raise it
    // again afterwards.
    rlimit none = old;
    none.rlim_cur = rlim_t(lowest); // no descriptor left for the socket
    QVERIFY(setrlimit(RLIMIT_NOFILE, &none) == 0);
    probe.start(QStringLiteral("127.0.0.1/x"));
    // The limit is restored before the first check on the probe. A failing check returns from the
    // test, and the tests after it would be left without descriptors.
    QVERIFY(setrlimit(RLIMIT_NOFILE, &old) == 0);

    // A plain compare without waiting: the failure has to be there when start() returns. Its text
    // also differs from that of the errors a socket reports later.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("An error has occurred.\r\nError #: 4\r\nDescription: Out of resources"));
    QVERIFY(!probe.isBusy());
    QCOMPARE(completed.count(), 0);
}

void TestPageSizeProbe::secondStartAbandonsTheFirst()
{
    RawHttpServer server;
    server.setResponse("/second", pageResponse(pageBody(700)));
    PageSizeProbe probe(server.port());
    QSignalSpy completed(&probe, &PageSizeProbe::completed);
    QSignalSpy failed(&probe, &PageSizeProbe::failed);
    QSignalSpy progress(&probe, &PageSizeProbe::progressChanged);

    probe.start(QStringLiteral("127.0.0.1/first"));
    QTcpSocket *first = server.nextHeldConnection();
    QVERIFY(first);
    // This spy starts after the first connection is up, so it counts the arrivals of the response
    // from zero.
    QSignalSpy stages(&probe, &PageSizeProbe::stageChanged);
    RawHttpServer::send(first, "HTTP/1.1 200 OK\r\nContent-Length: 999\r\n\r\n");
    // The head is sent and taken in alone, because an arrival that ends the head reports no
    // progress. The 99 bytes then make an arrival of their own, the second progress text after the
    // clearing.
    QTRY_COMPARE(texts(stages).count(QStringLiteral("Receiving response")), 1);
    RawHttpServer::send(first, QByteArray(99, 'x'));
    QTRY_COMPARE(progress.count(), 2);
    // 99 of 999 is 9.9%, rounded to 10.
    QCOMPARE(progress.last().at(0).toString(), QStringLiteral("Downloaded 99 from 999 (10%)"));

    probe.start(QStringLiteral("127.0.0.1/second"));
    QCOMPARE(probe.address(), QStringLiteral("127.0.0.1/second"));
    QCOMPARE(progress.last().at(0).toString(), QString()); // cleared for the new request
    // Our side closed the first connection.
    QTRY_COMPARE(first->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(completed.count(), 1);
    // The 99 bytes of the abandoned request are not added to the 700, and closing it is not
    // reported as a failure.
    QCOMPARE(completed.at(0).at(0).value<qint32>(), 700);
    QCOMPARE(failed.count(), 0);
}

void TestPageSizeProbe::inactivityLimit_data()
{
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<bool>("closeAfter");
    QTest::addColumn<bool>("fails");

    const QByteArray complete = pageResponse(pageBody(40));
    QTest::newRow("silent server") << Pieces{} << false << true;
    // The body is complete but the connection stays open. As the close ends a page, the probe
    // waits on and the silence limit has to end the request.
    QTest::newRow("complete response, never closed") << Pieces{complete} << false << true;
    QTest::newRow("stops after part of the head") << Pieces{"HTTP/1.1 200 OK\r\n"} << false << true;
    // A slow server is not cut off while its bytes keep coming, however long
    // the whole takes (here about twice the limit).
    Pieces slow;
    // Adding 1 after the division keeps the pieces at 14 or fewer: 130 bytes, say, give a step of
    // 10 and 13 pieces.
    const qsizetype step = complete.size() / 14 + 1;
    for (qsizetype at = 0; at < complete.size(); at += step)
        slow.append(complete.mid(at, step));
    QTest::newRow("slow server") << slow << true << false;
}

void TestPageSizeProbe::inactivityLimit()
{
    QFETCH(Pieces, pieces);
    QFETCH(bool, closeAfter);
    QFETCH(bool, fails);

    using namespace std::chrono_literals;
    RawHttpServer server;
    PageSizeProbe probe(server.port());
    QCOMPARE(probe.inactivityLimit(), 60s);
    const auto limit = 1500ms;
    // The default is checked first and then shortened before start(), so that the test need not
    // wait a minute.
    probe.setInactivityLimit(limit);
    QSignalSpy completed(&probe, &PageSizeProbe::completed);
    QSignalSpy failed(&probe, &PageSizeProbe::failed);
    probe.start(QStringLiteral("http://127.0.0.1/thread"));
    QTcpSocket *connection = server.nextHeldConnection();
    QVERIFY(connection);
    QElapsedTimer clock;
    clock.start();
    // The pieces go out a tenth of the limit apart (about 2 s for the slow
    // server), more than the limit in all.
    for (const QByteArray &piece : pieces) {
        RawHttpServer::send(connection, piece);
        QTest::qWait(int(limit.count() / 10)); // the server's pace, not a wait for a result
        // While the pieces keep coming there must be no failure, even once the total time has
        // passed the limit.
        QCOMPARE(failed.count(), 0);
    }
    if (closeAfter)
        connection->disconnectFromHost();
    if (fails) {
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
        // The clock starts once the test holds the connection, which can be later than the probe's
        // last activity. Three quarters of the limit, 1125 ms, leaves room for that.
        QVERIFY(clock.elapsed() >= limit.count() * 3 / 4);
        // A failure carries two texts: the first has line breaks, the second puts the same cause
        // and number on one line.
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("Error occurred.\r\nError #: 5\r\nThe web server sent nothing for 1500 ms"));
        QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("The web server sent nothing for 1500 ms (Error #: 5)"));
        QCOMPARE(completed.count(), 0);
        QVERIFY(!probe.isBusy());
        QTRY_COMPARE(connection->state(), QAbstractSocket::UnconnectedState);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 20000);
        QVERIFY(clock.elapsed() > limit.count());
        QCOMPARE(completed.at(0).at(0).value<qint32>(), 40);
        QCOMPARE(failed.count(), 0);
    }
}

// A server that sends head lines for ever: the probe gives up once a megabyte
// has passed without the blank line, and measures nothing.
void TestPageSizeProbe::endlessHeadFails()
{
    RawHttpServer server;
    PageSizeProbe probe(server.port());
    QSignalSpy completed(&probe, &PageSizeProbe::completed);
    QSignalSpy failed(&probe, &PageSizeProbe::failed);
    probe.start(QStringLiteral("http://127.0.0.1/thread"));
    // The socket may be deleted while the loop below processes events. The QPointer then becomes
    // null and the loop ends instead of using it.
    QPointer<QTcpSocket> connection = server.nextHeldConnection();
    QVERIFY(connection);
    RawHttpServer::send(connection, "HTTP/1.1 200 OK\r\n");
    // A line is 10 + 16384 + 2 = 16396 bytes, so the 64th one takes the head past 1 MiB.
    const QByteArray line = "X-Filler: " + QByteArray(16 * 1024, 'f') + "\r\n";
    qint64 sent = 0;
    // Never more than the probe takes in: the next lines go once it has failed
    // or the socket has room again.
    while (failed.isEmpty() && connection && connection->state() == QAbstractSocket::ConnectedState
           && sent < 64 * 1024 * 1024) {
        // Keeping less than 256 KiB waiting before another write holds sent close to what the
        // probe has really read. The upper bound checked at the end would mean little if the loop
        // ran ahead.
        if (connection->bytesToWrite() < 256 * 1024) {
            connection->write(line);
            sent += line.size();
        }
        // The probe and the server's socket share this thread, so neither makes progress unless
        // events are processed here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("Error occurred.\r\nError #: -1\r\nThe response head did not end within 1 MiB"));
    QVERIFY(sent > ResponseMeter::maxHeadBytes);
    QVERIFY(sent < 8 * ResponseMeter::maxHeadBytes);
    QCOMPARE(completed.count(), 0);
    QVERIFY(!probe.isBusy());
}

namespace {

// A thread page: a body of about the given size whose pagination links to
// next (nothing when empty), as a forum writes it.
QByteArray threadPage(int size, const QByteArray &next)
{
    QByteArray body = "<html><body><div class=\"pagination\">";
    if (!next.isEmpty())
        body += "<a href=\"" + next + "\" class=\"pagination_next\">Next &raquo;</a>";
    body += "</div>";
    // The filler makes up the difference between the wanted size and the markup so far. When the
    // markup alone is longer, the filler is empty and the page comes out larger than asked.
    body += pageBody(qMax<qsizetype>(0, size - body.size()));
    return pageResponse(body);
}

// Counts from behind the first blank line, so the response has to contain one.
qint32 bodySize(const QByteArray &response)
{
    return qint32(response.size() - (response.indexOf(crlf2) + 4));
}

} // namespace

void TestPageSizeProbe::measuresTheThreadsLaterPages_data()
{
    // Page n of the thread /t links to the path in column n (none when empty).
    QTest::addColumn<QList<QByteArray>>("links");
    QTest::addColumn<int>("pagesFetched");

    QTest::newRow("one page") << QList<QByteArray>{""} << 1;
    QTest::newRow("three pages") << QList<QByteArray>{"/t?page=2", "/t?page=3", ""} << 3;
    // A link back to a page already measured ends the thread there.
    QTest::newRow("last page links back") << QList<QByteArray>{"/t?page=2", "/t"} << 2;
    // "t?page=2&amp;x=1" on the page /t leads to /t?page=2&x=1, so it has to be both decoded and
    // resolved.
    QTest::newRow("relative links with entities")
        << QList<QByteArray>{"t?page=2&amp;x=1", "t?page=3&amp;x=1", ""} << 3;
    QList<QByteArray> endless;
    // Gives 29 pages, the last of which links to a page 30 without a response. The page limit
    // therefore has to stay at 29 or below for this row; reaching it ends the thread with a size,
    // not with a failure.
    for (int n = 2; n <= 30; ++n)
        endless.append("/t?page=" + QByteArray::number(n));
    QTest::newRow("more pages than the limit") << endless << PageSizeProbe::defaultPageLimit;
}

// The watched page and the pages after it are measured one after the other,
// each with the login cookie, and the size is their sum; a thread without a
// next page is measured as one page.
void TestPageSizeProbe::measuresTheThreadsLaterPages()
{
    QFETCH(QList<QByteArray>, links);
    QFETCH(int, pagesFetched);

    RawHttpServer server;
    QList<QByteArray> paths{"/t"};
    QList<qint32> sizes;
    for (int n = 0; n < links.size(); ++n) {
        // The pages differ in size, about 1000, 1100 and 1200 bytes for the first three, so a page
        // left out or counted twice changes the sum.
        const QByteArray response = threadPage(1000 + 100 * n, links.at(n));
        server.setResponse(paths.at(n), response);
        sizes.append(bodySize(response));
        QByteArray next = links.at(n);
        // The markup holds the link with &amp;, but the request carries a plain &. The path set on
        // the server has to be the decoded one, with the slash that a relative link lacks.
        next.replace("&amp;", "&");
        if (!next.isEmpty() && !next.startsWith('/'))
            next.prepend('/');
        paths.append(next);
    }
    // The probe is handed a pointer to a jar on the stack. Declared before the probe, the jar
    // outlives it.
    QNetworkCookieJar jar;
    jar.setCookiesFromUrl({QNetworkCookie("session", "s3cr3t")}, QUrl(QStringLiteral("http://127.0.0.1/")));
    PageSizeProbe probe(server.port());
    probe.setCookieJar(&jar);
    QSignalSpy stages(&probe, &PageSizeProbe::stageChanged);

    const ProbeOutcome outcome = probeToTheEnd(probe, QStringLiteral("http://127.0.0.1/t"));
    qint32 expected = 0;
    // Adds up the pages that should be fetched, not all the pages served.
    for (int n = 0; n < pagesFetched; ++n)
        expected += sizes.at(n);
    QCOMPARE(outcome.failure, QString());
    QCOMPARE(outcome.size.value_or(-1), expected);
    // Compares the order as well as the number of requests. The last entry of paths is the target
    // of the last link, which is not fetched, and first() leaves it out.
    QCOMPARE(server.requestedPaths(), paths.first(pagesFetched));
    for (const QByteArray &request : server.requests())
        QVERIFY2(request.contains("\r\nCookie: session=s3cr3t\r\n"), request.constData());
    // One "Connecting" stage per page shows that a page gets a connection of its own.
    QCOMPARE(texts(stages).count(QStringLiteral("Connecting to the web server")), pagesFetched);
    // The address stays that of the watched page, also after later pages have been fetched.
    QCOMPARE(probe.address(), QStringLiteral("http://127.0.0.1/t"));
    QCOMPARE(probe.pagesMeasured(), pagesFetched);
    QVERIFY(!probe.isBusy());
}

// A later page that cannot be fetched fails the whole thread (a part of it
// would look like a page that shrank), and the failure names that page.
void TestPageSizeProbe::laterPageThatFailsFailsTheThread()
{
    RawHttpServer server;
    server.setResponse("/t", threadPage(2000, "/t?page=2"));
    // One header of 2 MiB without a blank line after it, so page 2 runs into the 1 MiB limit for
    // heads.
    server.setResponse("/t?page=2", "HTTP/1.1 200 OK\r\nX-Pad: " + QByteArray(2 * 1024 * 1024, 'h'));
    PageSizeProbe probe(server.port());
    QSignalSpy completed(&probe, &PageSizeProbe::completed);
    QSignalSpy failed(&probe, &PageSizeProbe::failed);
    probe.start(QStringLiteral("http://127.0.0.1/t"));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
    QCOMPARE(failed.at(0).at(1).toString(),
             QStringLiteral("The response head did not end within 1 MiB (Error #: -1) "
                            "(page 2 of the thread, http://127.0.0.1/t?page=2)"));
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("Error occurred.\r\nError #: -1\r\nThe response head did not end within 1 MiB\r\n"
                            "(page 2 of the thread, http://127.0.0.1/t?page=2)"));
    // Page 1 had arrived whole by then, but its size is not reported on its own.
    QCOMPARE(completed.count(), 0);
    QCOMPARE(probe.address(), QStringLiteral("http://127.0.0.1/t"));
}

void TestPageSizeProbe::everyPageEnds_data()
{
    // How the server sends the body after a complete head.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("failure"); // empty: measured

    // A byte now and then keeps the silence limit away for ever.
    QTest::newRow("drips") << "drip" << "The page did not arrive within 800 ms (Error #: 5)";
    // The time limit and the size limit fail with different numbers: 5 is Qt's socket timeout, -1
    // its unknown error.
    QTest::newRow("sends for ever") << "flood" << "The page is larger than 2 MiB (Error #: -1)";
    // A page of exactly 2 MiB is still measured; the limit is the largest size allowed.
    QTest::newRow("exactly the size limit") << "limit" << "";
}

// A server that never finishes its page ends the request at the page's time
// limit or its size limit, whichever comes first.
void TestPageSizeProbe::everyPageEnds()
{
    QFETCH(QString, server);
    QFETCH(QString, failure);

    using namespace std::chrono_literals;
    RawHttpServer http;
    PageSizeProbe probe(http.port());
    probe.setPageTimeLimit(800ms);
    probe.setPageSizeLimit(2 * 1024 * 1024);
    QSignalSpy completed(&probe, &PageSizeProbe::completed);
    QSignalSpy failed(&probe, &PageSizeProbe::failed);
    probe.start(QStringLiteral("http://127.0.0.1/thread"));
    QPointer<QTcpSocket> connection = http.nextHeldConnection();
    QVERIFY(connection);
    QElapsedTimer clock;
    clock.start();
    // No Content-Length is sent, so the probe cannot tell from the head how long the page will be.
    RawHttpServer::send(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n");
    qint64 sent = 0;
    QTimer pace;
    // With the connection as context object, Qt drops the lambda when the socket is destroyed, so
    // it does not run on a null pointer.
    QObject::connect(&pace, &QTimer::timeout, connection, [&] {
        if (server == QLatin1String("drip")) {
            RawHttpServer::send(connection, "r");
        } else if (connection->bytesToWrite() < 256 * 1024) {
            // The row "limit" cuts its last piece to what is missing, so sent stops at exactly 2
            // MiB: 32 pieces of 64 KiB.
            const qint64 piece = server == QLatin1String("limit") ? qMin<qint64>(64 * 1024, 2 * 1024 * 1024 - sent)
                                                                  : 64 * 1024;
            connection->write(QByteArray(piece, 'r'));
            sent += piece;
            if (server == QLatin1String("limit") && sent == 2 * 1024 * 1024) {
                pace.stop();
                // disconnectFromHost() first writes out what is still waiting, so the last pieces
                // reach the probe before the close.
                connection->disconnectFromHost();
            }
        }
    });
    // At 20 ms a drip sends some 40 bytes within the 800 ms. An interval of 0 fires whenever the
    // event loop has nothing else to do.
    pace.start(server == QLatin1String("drip") ? 20 : 0);
    // Waits for either ending, so an unexpected one shows up at once and not after the full 20
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(completed.count() + failed.count(), 1, 20000);
    pace.stop();
    if (failure.isEmpty()) {
        QCOMPARE(completed.at(0).at(0).value<qint32>(), 2 * 1024 * 1024);
        return;
    }
    QCOMPARE(failed.at(0).at(1).toString(), failure);
    // The clock starts after the probe did, so 700 ms is accepted for a limit of 800.
    if (server == QLatin1String("drip"))
        QVERIFY(clock.elapsed() >= 700);
    QVERIFY(!probe.isBusy());
    // The probe has to drop the connection itself. A null pointer counts too, as the server's
    // socket may already be deleted.
    QTRY_VERIFY(!connection || connection->state() == QAbstractSocket::UnconnectedState);
}

QUORVANT_TEST_GUILESS_MAIN(TestPageSizeProbe)
#include "test_page_size_probe.moc"
