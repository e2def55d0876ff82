// The probe's own TCP connection on real loopback sockets: the addresses of a
// host tried in turn, each within its limit, and nothing reported once
// abandoned.
#include "TestMain.h"

#include "RawHttpServer.h"

#include "watch/PlainTcpConnection.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The head states no length, so a reader knows the page is complete only when the connection ends.
// That is why the tests wait for disconnected before they compare the received bytes.
const QByteArray response = "HTTP/1.1 200 OK\r\n\r\nthe page";

// The loopback addresses of the table, all on the server's port: the
// server listens on the first; nothing listens on the second, which refuses.
const QHostAddress serverAddress(QStringLiteral("127.0.0.1"));
const QHostAddress refusingAddress(QStringLiteral("127.0.0.2"));
const QHostAddress silentAddress(QStringLiteral("127.0.0.3"));

// A listening socket on 127.0.0.3 that takes one connection into its queue
// and never accepts it: with the queue full, the next one's opening packet
// is dropped, so connecting to it waits as for a server that never answers.
class UnansweringListener
{
public:
    // Takes the server's port because connectToAddresses uses one port for the whole list of
    // hosts: the silent listener has to differ from the server by address alone.
    explicit UnansweringListener(quint16 port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        // toIPv4Address gives the number in host byte order, while the socket structure wants
        // network order, as with the port above.
        address.sin_addr.s_addr = htonl(silentAddress.toIPv4Address());
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        // The order matters and && stops at the first failure. The connect returns although nobody
        // calls accept, because the kernel finishes the handshake for a queued connection by
        // itself. m_ready is true only when the queue slot is really taken.
        m_ready = ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::listen(m_listener, 0) == 0
            && ::connect(m_filler, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~UnansweringListener()
    {
        ::close(m_filler);
        ::close(m_listener);
    }
    bool isReady() const { return m_ready; }

private:
    int m_listener = -1;
    // The client end of the queued connection. It stays open as long as the object lives, since it
    // is what keeps the queue full.
    int m_filler = -1;
    bool m_ready = false;
};

struct Exchange {
    bool connected = false;
    QByteArray received;
    bool disconnected = false;
    // -1 means that no error was reported. Zero could not serve, because
    // QAbstractSocket::ConnectionRefusedError is 0; hence the test for >= 0 when waiting.
    int error = -1;
    QString errorText;
};

// Sends a request for /page once connected and reads until the end.
void follow(PlainTcpConnection &connection, Exchange &exchange)
{
    // The handlers hold references, so one call covers every later use of the same connection, and
    // the Exchange has to stay in place while signals can still arrive.
    QObject::connect(&connection, &PlainTcpConnection::connected, &connection, [&] {
        exchange.connected = true;
        connection.write("GET /page HTTP/1.1\r\n\r\n");
    });
    QObject::connect(&connection, &PlainTcpConnection::readyRead, &connection, [&] {
        // Smaller than the response on purpose: its 27 bytes need at least four reads (7 + 7 + 7 +
        // 6), so one readyRead has to be drained in a loop. A result of zero or less ends that
        // loop.
        char buffer[7];
        for (qint64 got; (got = connection.read(buffer, sizeof buffer)) > 0;)
            exchange.received.append(buffer, got);
    });
    QObject::connect(&connection, &PlainTcpConnection::disconnected, &connection,
                     [&] { exchange.disconnected = true; });
    QObject::connect(&connection, &PlainTcpConnection::errorOccurred, &connection,
                     [&](int error, const QString &text) {
                         exchange.error = error;
                         exchange.errorText = text;
                     });
}

} // namespace

class TestPlainTcpConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void triesEachAddressInTurn_data();
    void triesEachAddressInTurn();
    void abandonedLookupReportsNothing();
};

void TestPlainTcpConnection::triesEachAddressInTurn_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<bool>("reachesTheServer");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("errorText");
    // Whether the row has to use up the connect limit on a silent address; it is checked in both
    // directions, so a row with false must also end sooner.
    QTest::addColumn<bool>("waitsForTheLimit");

    QTest::newRow("server") << QStringList{QStringLiteral("server")} << true << -1 << QString() << false;
    QTest::newRow("refusing, then the server")
        << QStringList{QStringLiteral("refusing"), QStringLiteral("server")} << true << -1 << QString() << false;
    QTest::newRow("silent, then the server")
        << QStringList{QStringLiteral("silent"), QStringLiteral("server")} << true << -1 << QString() << true;
    QTest::newRow("refusing only") << QStringList{QStringLiteral("refusing")} << false << int(QAbstractSocket::ConnectionRefusedError)
                                   << QStringLiteral("Connection refused") << false;
    QTest::newRow("silent only") << QStringList{QStringLiteral("silent")} << false << int(QAbstractSocket::SocketTimeoutError)
                                 << "Connection timed out" << true;
    // The error of the last address tried is the one reported: the timeout of the first is
    // replaced by the refusal of the second.
    QTest::newRow("silent, then refusing") << QStringList{QStringLiteral("silent"), QStringLiteral("refusing")} << false
                                           << int(QAbstractSocket::ConnectionRefusedError) << QStringLiteral("Connection refused")
                                           << true;
}

void TestPlainTcpConnection::triesEachAddressInTurn()
{
    QFETCH(QStringList, addresses);
    QFETCH(bool, reachesTheServer);
    QFETCH(int, error);
    QFETCH(QString, errorText);
    QFETCH(bool, waitsForTheLimit);

    RawHttpServer server;
    server.setResponse("/page", response);
    // Built after the server, whose port it needs, and for each row, even those that never name
    // the silent address.
    UnansweringListener silent(server.port());
    QVERIFY(silent.isReady());
    QList<QHostAddress> hosts;
    for (const QString &name : addresses) {
        hosts.append(name == QLatin1String("server")     ? serverAddress
                         : name == QLatin1String("refusing") ? refusingAddress
                                                             : silentAddress);
    }

    PlainTcpConnection connection;
    // The limit applies to each address. It keeps the silent rows short and is the figure that the
    // elapsed time is compared with below.
    connection.setConnectLimit(300ms);
    Exchange exchange;
    follow(connection, exchange);
    QElapsedTimer clock;
    clock.start();
    connection.connectToAddresses(hosts, server.port());
    // Turns the event loop until either outcome shows. A run that reaches the server ends by
    // disconnected, the others by an error.
    QTRY_VERIFY(exchange.disconnected || exchange.error >= 0);
    const auto elapsed = std::chrono::milliseconds(clock.elapsed());

    QCOMPARE(exchange.connected, reachesTheServer);
    QCOMPARE(exchange.disconnected, reachesTheServer);
    QCOMPARE(exchange.received, reachesTheServer ? response : QByteArray());
    // For rows that reach the server this expects -1, so the failure of an earlier address in the
    // list must not be reported.
    QCOMPARE(exchange.error, error);
    QCOMPARE(exchange.errorText, errorText);
    // A refusal has to move on at once, so those rows end before 300 ms; a silent address has to
    // be given its full 300 ms.
    QCOMPARE(elapsed >= 300ms, waitsForTheLimit);
    // The connection counts as closed after either ending, without the test calling abort.
    QVERIFY(!connection.isOpen());
}

void TestPlainTcpConnection::abandonedLookupReportsNothing()
{
    RawHttpServer server;
    server.setResponse("/page", response);
    PlainTcpConnection connection;
    Exchange exchange;
    follow(connection, exchange);
    QSignalSpy connected(&connection, &PlainTcpConnection::connected);
    connection.connectToHost(QStringLiteral("localhost"), server.port());
    // Open already counts from the call to connectToHost, before any address has been reached.
    QVERIFY(connection.isOpen());
    // No event loop has run since connectToHost, so no result can have been handled yet. Whatever
    // the lookup still delivers comes during the wait below and must be dropped.
    connection.abort();
    QVERIFY(!connection.isOpen());
    QTest::qWait(300);
    QCOMPARE(connected.count(), 0);
    QCOMPARE(exchange.error, -1);
    QVERIFY(server.requests().isEmpty());

    // The same connection then works for the next request.
    connection.connectToHost(QStringLiteral("localhost"), server.port());
    // The same Exchange can be used again because the abandoned attempt left it untouched:
    // received is still empty and holds just this one response at the end.
    QTRY_VERIFY(exchange.disconnected);
    QCOMPARE(exchange.received, response);
}

QUORVANT_TEST_GUILESS_MAIN(TestPlainTcpConnection)
#include "test_plain_tcp_connection.moc"
