// The response meter and the request text, without sockets.
#include "TestMain.h"

#include "watch/ProbeRequest.h"
#include "watch/ResponseMeter.h"

namespace {

using Arrivals = QList<QByteArray>;

// Ends the head of a response. It is a QByteArray, so a string literal can be joined to it with +
// in the rows below.
const QByteArray crlf2 = "\r\n\r\n";

// The filler holds no CR or LF, so a body made here can't form a blank line or a head line by
// accident; only the bytes a row writes out can do that.
QByteArray body(int size)
{
    return QByteArray(size, 'b');
}

// Every way of cutting a response in two.
Arrivals cutAt(const QByteArray &response, qsizetype at)
{
    // At 0 or at the full size one of the two parts is empty, so callers also feed the meter an
    // empty arrival.
    return {response.left(at), response.mid(at)};
}

} // namespace

// Qt Test runs each private slot and calls a test once per row of the _data slot that bears its
// name. The tests of the address, the error texts, the percentage and the single line call free
// functions; the others feed byte arrays to a ResponseMeter of their own, so no state passes
// between rows.
class TestResponseMeter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitsAddress_data();
    void splitsAddress();
    void splitsTlsAddress_data();
    void splitsTlsAddress();
    void errorTexts();
    void measures_data();
    void measures();
    void progressTexts_data();
    void progressTexts();
    void percentRoundsHalfToEven_data();
    void percentRoundsHalfToEven();
    void contentLengthLine_data();
    void contentLengthLine();
    void everyCutOfTheHeadMeasuresTheSame();
    void longHeadKeepsMemoryBounded_data();
    void longHeadKeepsMemoryBounded();
    void resetForgetsTheLastResponse();
};

// Each row gives the address, its two parts and the exact bytes of the request, so a change in the
// order or spelling of the head lines fails here too.
void TestResponseMeter::splitsAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("request");

    // An address without a path asks for "/", since a request line can't go out with an empty
    // target.
    QTest::newRow("bare host") << "http://forum.example" << "forum.example" << "/"
                               << QByteArray("GET / HTTP/1.1\r\nHost: forum.example\r\nConnection: close\r\n"
                                             "Accept: */*\r\n\r\n");
    // The scheme is optional: without one, the host is the text up to the first slash.
    QTest::newRow("path without scheme") << "forum.example/page" << "forum.example" << "/page"
                                         << QByteArray("GET /page HTTP/1.1\r\nHost: forum.example\r\n"
                                                       "Connection: close\r\nAccept: */*\r\n\r\n");
    // The fragment is the browser's own; it is never sent.
    QTest::newRow("query and fragment") << "http://forum.example/t?id=5&p=2#r9" << "forum.example"
                                        << "/t?id=5&p=2"
                                        << QByteArray("GET /t?id=5&p=2 HTTP/1.1\r\nHost: forum.example\r\n"
                                                      "Connection: close\r\nAccept: */*\r\n\r\n");
    // The fragment is cut off even where no slash comes before it. Otherwise "#top" would end up
    // in the host, and so in the Host line.
    QTest::newRow("fragment without path") << "http://forum.example#top" << "forum.example" << "/"
                                           << QByteArray("GET / HTTP/1.1\r\nHost: forum.example\r\n"
                                                         "Connection: close\r\nAccept: */*\r\n\r\n");
    QTest::newRow("scheme in capitals") << "HTTP://forum.example/x" << "HTTP:" << "//forum.example/x"
                                        << QByteArray("GET //forum.example/x HTTP/1.1\r\nHost: HTTP:\r\n"
                                                      "Connection: close\r\nAccept: */*\r\n\r\n");
    QTest::newRow("secure scheme") << "https://forum.example/x" << "forum.example" << "/x"
                                   << QByteArray("GET /x HTTP/1.1\r\nHost: forum.example\r\n"
                                                 "Connection: close\r\nAccept: */*\r\n\r\n");
    // For a plain address the port is not split off: ":81" stays in the host and reaches the Host
    // line with it.
    QTest::newRow("port stays in host") << "forum.example:81/x" << "forum.example:81" << "/x"
                                        << QByteArray("GET /x HTTP/1.1\r\nHost: forum.example:81\r\n"
                                                      "Connection: close\r\nAccept: */*\r\n\r\n");
    // Empty input is no error: it gives an empty host, the path "/" and a request that is still
    // complete.
    QTest::newRow("empty") << "" << "" << "/"
                           << QByteArray("GET / HTTP/1.1\r\nHost: \r\nConnection: close\r\nAccept: */*\r\n\r\n");
    // A line break in an address must not add head lines to the request.
    QTest::newRow("line break in path") << "http://h/a b\r\nX-Evil: 1" << "h" << "/a b\r\nX-Evil: 1"
                                        << QByteArray("GET /a%20b%0D%0AX-Evil:%201 HTTP/1.1\r\nHost: h\r\n"
                                                      "Connection: close\r\nAccept: */*\r\n\r\n");
    // Bytes above ASCII go out as plain UTF-8, here c3 a9, and are not percent-escaped as the
    // blank and the line break of the row before are.
    QTest::newRow("non-ASCII path") << QString::fromUtf8("http://h/caf\xc3\xa9") << "h"
                                    << QString::fromUtf8("/caf\xc3\xa9")
                                    << QByteArray("GET /caf\xc3\xa9 HTTP/1.1\r\nHost: h\r\nConnection: close\r\n"
                                                  "Accept: */*\r\n\r\n");
}

void TestResponseMeter::splitsAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(QByteArray, request);

    // The path is compared as it was split and the request as it is sent. Escaping therefore
    // belongs to probeRequestText: in the line break row the path still holds the raw CR LF, while
    // the request has %0D%0A.
    const ProbeAddress target = splitProbeAddress(address);
    QCOMPARE(target.host, host);
    QCOMPARE(target.path, path);
    QCOMPARE(probeRequestText(target), request);
}

// For https the host to connect to and the text of the Host line are two values, and the rows show
// where they differ. A plain address has port 0 and keeps any port text in its host.
void TestResponseMeter::splitsTlsAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("hostLine");
    QTest::addColumn<QString>("path");

    QTest::newRow("default port") << "https://forum.example/t?id=5#p1" << true << "forum.example" << 443
                                  << "forum.example" << "/t?id=5";
    QTest::newRow("any letter case") << "hTtPs://forum.example" << true << "forum.example" << 443 << "forum.example"
                                     << "/";
    // A port other than 443 is left out of the host but repeated in the Host line.
    QTest::newRow("port written") << "https://forum.example:8443/x" << true << "forum.example" << 8443
                                  << "forum.example:8443" << "/x";
    // 443 is the default for https, so the Host line drops it even when the address spells it out.
    QTest::newRow("port 443 written") << "https://forum.example:443/x" << true << "forum.example" << 443
                                      << "forum.example" << "/x";
    // The brackets only keep the colons of the IPv6 address apart from the one before the port.
    // The host to connect to loses them, the Host line keeps them.
    QTest::newRow("IPv6 with port") << "https://[::1]:8443/x" << true << "::1" << 8443 << "[::1]:8443" << "/x";
    // The part before the @ goes into neither the host nor the Host line, so a user name in an
    // address is not sent.
    QTest::newRow("user name left out") << "https://me@forum.example/x" << true << "forum.example" << 443
                                        << "forum.example" << "/x";
    // Not a port: it stays in the host, which cannot be resolved.
    QTest::newRow("port not a number") << "https://forum.example:80x/x" << true << "forum.example:80x" << 443
                                       << "forum.example:80x" << "/x";
    // 70000 is above 65535, the highest port there is, so it is treated like text that is no
    // number: it stays in the host and the port is 443.
    QTest::newRow("port too large") << "https://forum.example:70000/x" << true << "forum.example:70000" << 443
                                    << "forum.example:70000" << "/x";
    QTest::newRow("plain http keeps its port text") << "http://forum.example:81/x" << false << "forum.example:81"
                                                    << 0 << "forum.example:81" << "/x";
}

void TestResponseMeter::splitsTlsAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, tls);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, hostLine);
    QFETCH(QString, path);

    const ProbeAddress target = splitProbeAddress(address);
    QCOMPARE(target.tls, tls);
    QCOMPARE(target.host, host);
    // The cast gives both sides the type of the column, as QCOMPARE wants.
    QCOMPARE(int(target.port), port);
    QCOMPARE(target.hostHeader, hostLine);
    QCOMPARE(target.path, path);
}

// The two texts are worded differently: a failed start has a "Description:" label, a socket error
// puts the description on a line of its own. Both separate lines with CR LF and print the number
// as it was passed in, 0 included.
void TestResponseMeter::errorTexts()
{
    QCOMPARE(probeStartFailureText(4, QStringLiteral("Out of resources")),
             QStringLiteral("An error has occurred.\r\nError #: 4\r\nDescription: Out of resources"));
    QCOMPARE(probeSocketErrorText(0, QStringLiteral("Connection refused")),
             QStringLiteral("Error occurred.\r\nError #: 0\r\nConnection refused"));
}

// The expected size depends on headerDone: with the blank line found it is the bytes after it,
// without it the bytes of all arrivals together.
void TestResponseMeter::measures_data()
{
    QTest::addColumn<Arrivals>("arrivals");
    QTest::addColumn<qint32>("size");
    QTest::addColumn<bool>("headerDone");

    // The blank line begins at character 10 and 113 bytes arrive in all.
    const QByteArray response113 = "HTTP/1 OK" + crlf2 + body(100);
    // Guards the row itself: 9 characters of "HTTP/1 OK", 4 of the blank line and 100 of body make
    // 113, and index 9 is the tenth character.
    QVERIFY(response113.size() == 113 && response113.indexOf(crlf2) + 1 == 10);
    QTest::newRow("113 bytes measure 100") << Arrivals{response113} << 100 << true;
    // The same response in 113 arrivals of one byte spreads the blank line over four of them, so
    // the meter has to carry a partly matched line end from one call to the next.
    QTest::newRow("113 bytes one by one") << [&] {
        Arrivals bytes;
        for (const char c : response113)
            bytes.append(QByteArray(1, c));
        return bytes;
    }() << 100 << true;

    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html";
    // 20 bytes arrive first and 10 after them. The head takes 25 of these 30, so 5 remain; taking
    // the head's length from the second arrival alone would give a wrong count.
    QTest::newRow("head in the second arrival counts the first")
        << Arrivals{"HTTP/1.1 200 OK\r\nX: ", "y" + crlf2 + "12345"} << 5 << true;
    QTest::newRow("only a head") << Arrivals{head + crlf2} << 0 << true;
    // 3 and 5 bytes add up to 8, because without a blank line nothing is known to be head and
    // nothing is taken off.
    QTest::newRow("no blank line counts every byte") << Arrivals{"abc", "def\r\n"} << 8 << false;
    // Only CR LF CR LF ends a head. With two bare line feeds all 21 bytes count: 15 of status
    // line, 2 line feeds and 4 of "body".
    QTest::newRow("lone line feeds are no blank line") << Arrivals{"HTTP/1.1 200 OK\n\nbody"} << 21 << false;
    QTest::newRow("nothing arrived") << Arrivals{} << 0 << false;
    QTest::newRow("empty arrival") << Arrivals{QByteArray()} << 0 << false;
    // After the head has ended, a blank line is ordinary content: 6 bytes with the rest of the
    // second arrival, which adds 4, make 10.
    QTest::newRow("blank lines in the body count") << Arrivals{head + crlf2 + "a\r\n\r\nb", "\r\n\r\n"} << 10 << true;
    // The search must stop at the first match. A search for the last one would leave 0 instead of
    // the 4 bytes that follow.
    QTest::newRow("first blank line ends the head")
        << Arrivals{"H\r\n\r\n\r\n\r\n"} << 4 << true;
    // The second CR breaks the match begun by the first but starts a new one. A matcher that
    // simply went back to its start on a mismatch would miss this blank line.
    QTest::newRow("CR before the blank line") << Arrivals{"H\r\r\n\r\nxy"} << 2 << true;
    // Measured as they are: chunk lines included, redirections not followed.
    QTest::newRow("chunked") << Arrivals{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked" + crlf2,
                                         "5\r\nhello\r\n", "0\r\n\r\n"}
                             << 15 << true;
    QTest::newRow("redirection") << Arrivals{"HTTP/1.1 302 Found\r\nLocation: http://elsewhere/\r\n"
                                             "Content-Length: 9" + crlf2 + "Moved on."}
                                 << 9 << true;
}

void TestResponseMeter::measures()
{
    QFETCH(Arrivals, arrivals);
    QFETCH(qint32, size);
    QFETCH(bool, headerDone);

    ResponseMeter meter;
    for (const QByteArray &bytes : arrivals)
        meter.arrive(bytes);
    QCOMPARE(meter.received(), size);
    QCOMPARE(meter.headerDone(), headerDone);
}

// The contentLength column is what the meter holds after the last arrival, with 0 for no usable
// length.
void TestResponseMeter::progressTexts_data()
{
    QTest::addColumn<Arrivals>("arrivals");
    // One per arrival; empty where the arrival shows none.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<qint32>("contentLength");

    const QByteArray status = "HTTP/1.1 200 OK\r\n";
    QTest::newRow("with Content-Length")
        << Arrivals{status + "Content-Length: 800" + crlf2, body(200), body(600)}
        << QStringList{QString(), QStringLiteral("Downloaded 200 from 800 (25%)"),
                       QStringLiteral("Downloaded 800 from 800 (100%)")}
        << 800;
    QTest::newRow("without Content-Length")
        << Arrivals{status + "Server: x" + crlf2, body(200)}
        << QStringList{QString(), QStringLiteral("Downloaded 200 bytes")} << 0;
    // The name is matched with its exact letter case, so this length is not seen and the text
    // falls back to plain bytes.
    QTest::newRow("lower-case content-length")
        << Arrivals{status + "content-length: 800" + crlf2, body(200)}
        << QStringList{QString(), QStringLiteral("Downloaded 200 bytes")} << 0;
    // The arrival that completes the head shows nothing, whatever body it brings.
    QTest::newRow("body with the head")
        << Arrivals{status + "Content-Length: 300" + crlf2 + body(100), body(50)}
        << QStringList{QString(), QStringLiteral("Downloaded 150 from 300 (50%)")} << 300;
    // The second arrival completes the head and brings 25 bytes, yet shows nothing. They still
    // count: with the next 10 it is 35 of 1000, and 3.5 percent rounds to the even 4.
    QTest::newRow("head split before the blank line")
        << Arrivals{status + "Content-Length: 1000\r", "\n\r\n" + body(25), body(10)}
        << QStringList{QString(), QString(), QStringLiteral("Downloaded 35 from 1000 (4%)")} << 1000;
    // The line is put together from three arrivals. Its number must not be read before the line
    // has ended, or the length would be 10 instead of 1000. 25 of 1000 is 2.5 percent, which
    // rounds to the even 2.
    QTest::newRow("Content-Length line split")
        << Arrivals{status + "Content-Le", "ngth: 10", "00\r\nX: y" + crlf2, body(25)}
        << QStringList{QString(), QString(), QString(), QStringLiteral("Downloaded 25 from 1000 (2%)")} << 1000;
    // The name is looked for anywhere in a line, so the note matches first. Its text is no number,
    // which gives 0, and the later line is not consulted.
    QTest::newRow("only the first matching line counts")
        << Arrivals{status + "X-Content-Length-Note: see below\r\nContent-Length: 800" + crlf2, body(200)}
        << QStringList{QString(), QStringLiteral("Downloaded 200 bytes")} << 0;
    QTest::newRow("last head line")
        << Arrivals{status + "Content-Length: 400" + crlf2, body(100)}
        << QStringList{QString(), QStringLiteral("Downloaded 100 from 400 (25%)")} << 400;
    // A length of 0 is treated like a missing one, which also keeps it from being used as a
    // divisor.
    QTest::newRow("zero Content-Length")
        << Arrivals{status + "Content-Length: 0" + crlf2, body(7)}
        << QStringList{QString(), QStringLiteral("Downloaded 7 bytes")} << 0;
    // The percentage is not capped at 100: 1000 of 500 is shown as 200.
    QTest::newRow("more than announced")
        << Arrivals{status + "Content-Length: 500" + crlf2, body(1000)}
        << QStringList{QString(), QStringLiteral("Downloaded 1000 from 500 (200%)")} << 500;
    // The length is taken as soon as its line has ended, here before the head has. Texts wait for
    // the blank line, so both arrivals show none.
    QTest::newRow("no head yet")
        << Arrivals{status + "Content-Length: 500\r\n", "X: y\r\n"}
        << QStringList{QString(), QString()} << 500;
}

void TestResponseMeter::progressTexts()
{
    QFETCH(Arrivals, arrivals);
    QFETCH(QStringList, texts);
    QFETCH(qint32, contentLength);

    ResponseMeter meter;
    QStringList shown;
    // Empty texts are kept as well, so each entry of shown lines up with its arrival.
    for (const QByteArray &bytes : arrivals)
        shown.append(meter.arrive(bytes));
    QCOMPARE(shown, texts);
    QCOMPARE(meter.contentLength(), contentLength);
}

// An exact half goes to the even neighbour, so 0.5 and 2.5 go down while 1.5 and 3.5 go up. The
// rows at 2.4 and 2.6 make sure that other fractions still go to the nearest number.
void TestResponseMeter::percentRoundsHalfToEven_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("contentLength");
    QTest::addColumn<qint64>("percent");

    QTest::newRow("0.5 down to 0") << qint64(1) << qint64(200) << qint64(0);
    QTest::newRow("1.5 up to 2") << qint64(3) << qint64(200) << qint64(2);
    QTest::newRow("2.5 down to 2") << qint64(25) << qint64(1000) << qint64(2);
    QTest::newRow("3.5 up to 4") << qint64(35) << qint64(1000) << qint64(4);
    QTest::newRow("2.6 up to 3") << qint64(26) << qint64(1000) << qint64(3);
    QTest::newRow("2.4 down to 2") << qint64(24) << qint64(1000) << qint64(2);
    QTest::newRow("a third") << qint64(1) << qint64(3) << qint64(33);
    QTest::newRow("two thirds") << qint64(2) << qint64(3) << qint64(67);
    // Taking a hundredth of the length first, in whole numbers, would give 0 here and divide by
    // it.
    QTest::newRow("length under 100") << qint64(10) << qint64(40) << qint64(25);
}

void TestResponseMeter::percentRoundsHalfToEven()
{
    QFETCH(qint64, received);
    QFETCH(qint64, contentLength);
    QFETCH(qint64, percent);
    QCOMPARE(progressPercent(received, contentLength), percent);
}

// The value is whatever follows the first space, trimmed. Text that is no whole number, or one
// that doesn't fit a qint32, gives 0, the same as no length at all.
void TestResponseMeter::contentLengthLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qint32>("value");

    QTest::newRow("plain") << QByteArray("Content-Length: 800") << 800;
    QTest::newRow("blanks around") << QByteArray("Content-Length:   800 ") << 800;
    // Without a space there is nothing to read a value from, although the digits are there.
    QTest::newRow("no space") << QByteArray("Content-Length:800") << 0;
    QTest::newRow("not a number") << QByteArray("Content-Length: 80x") << 0;
    QTest::newRow("fraction") << QByteArray("Content-Length: 8.5") << 0;
    QTest::newRow("empty") << QByteArray("Content-Length: ") << 0;
    QTest::newRow("largest") << QByteArray("Content-Length: 2147483647") << 2147483647;
    // One above the largest qint32: the result is 0 and not a number wrapped round to negative.
    QTest::newRow("too large") << QByteArray("Content-Length: 2147483648") << 0;
    QTest::newRow("far too large") << QByteArray("Content-Length: 99999999999999999999999") << 0;
    QTest::newRow("negative") << QByteArray("Content-Length: -5") << -5;
    // After the first space comes "Content-Length 12", which as a whole is no number.
    QTest::newRow("number after the first space only") << QByteArray("X Content-Length 12") << 0;
}

void TestResponseMeter::contentLengthLine()
{
    QFETCH(QByteArray, line);
    QFETCH(qint32, value);
    QCOMPARE(contentLengthOfLine(line), value);
}

// The blank line and the Content-Length line are found wherever the response
// is cut, including inside the CR LF CR LF itself.
void TestResponseMeter::everyCutOfTheHeadMeasuresTheSame()
{
    const QByteArray response = "HTTP/1.1 200 OK\r\nContent-Length: 1000" + crlf2 + body(250);
    // Both ends are included: at 0 the first part is empty, at the full size the second one is.
    for (qsizetype at = 0; at <= response.size(); ++at) {
        ResponseMeter meter;
        for (const QByteArray &bytes : cutAt(response, at))
            meter.arrive(bytes);
        // The message is the place of the cut, since the loop has no row name to tell which one
        // failed.
        QVERIFY2(meter.received() == 250, qPrintable(QString::number(at)));
        QVERIFY2(meter.contentLength() == 1000, qPrintable(QString::number(at)));
        // One more arrival shows that the meter also goes on alike after each cut: 250 and 250 of
        // 1000 are 50 percent.
        QCOMPARE(meter.arrive(body(250)), QStringLiteral("Downloaded 500 from 1000 (50%)"));
    }
}

void TestResponseMeter::longHeadKeepsMemoryBounded_data()
{
    QTest::addColumn<QByteArray>("headLine");
    QTest::addColumn<int>("lineCount");

    // Many ordinary lines before the Content-Length line, or one endless line.
    QTest::newRow("many lines") << QByteArray("\r\nX-Filler: " + QByteArray(90, 'f')) << 20000;
    // With no line end in 2,000,000 bytes, keeping the current line whole would keep nearly
    // everything. The many short lines of the other row come to about as much.
    QTest::newRow("one long line") << QByteArray(100000, 'f') << 20;
}

void TestResponseMeter::longHeadKeepsMemoryBounded()
{
    QFETCH(QByteArray, headLine);
    QFETCH(int, lineCount);

    ResponseMeter meter;
    qint64 sent = 0;
    // Checks the limit after every arrival and not just at the end, so a buffer that grows and is
    // emptied later fails too. The 64 bytes leave room for what is kept besides the line.
    const auto send = [&](const QByteArray &bytes) {
        meter.arrive(bytes);
        sent += bytes.size();
        QVERIFY2(meter.retainedBytes() <= ResponseMeter::maxHeadLineBytes + 64,
                 qPrintable(QString::number(meter.retainedBytes())));
    };
    send("HTTP/1.1 200 OK");
    for (int i = 0; i < lineCount; ++i)
        send(headLine);
    // Makes sure the row sends enough, over 1 MiB, for the limit to mean something.
    QVERIFY(sent > 1024 * 1024);
    QVERIFY(!meter.headerDone());
    QCOMPARE(meter.received(), qint32(sent));

    // The leading CR LF ends the filler, so the length stands on a line of its own. The meter must
    // still recognise it after dropping most of a long line. The count then falls from about two
    // million to the 1000 bytes after the blank line.
    send("\r\nContent-Length: 4000" + crlf2 + body(1000));
    QVERIFY(meter.headerDone());
    QCOMPARE(meter.received(), 1000);
    QCOMPARE(meter.arrive(body(1000)), QStringLiteral("Downloaded 2000 from 4000 (50%)"));
}

void TestResponseMeter::resetForgetsTheLastResponse()
{
    ResponseMeter meter;
    meter.arrive(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10" + crlf2 + body(10)));
    meter.reset();
    QVERIFY(!meter.headerDone());
    QCOMPARE(meter.received(), 0);
    QCOMPARE(meter.contentLength(), 0);
    // The second response has no length on purpose: a 10 left over from the first would make the
    // next text "Downloaded 3 from 10 (30%)".
    meter.arrive(QByteArray("HTTP/1.1 200 OK" + crlf2));
    QCOMPARE(meter.arrive(body(3)), QStringLiteral("Downloaded 3 bytes"));
}

QUORVANT_TEST_GUILESS_MAIN(TestResponseMeter)
#include "test_response_meter.moc"
