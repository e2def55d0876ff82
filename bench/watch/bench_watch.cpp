// Page-size probe and reply checker benchmark.
//
//   cmake --build build-watch --target bench_watch && build-watch/bin/bench_watch
//
// Starts itself with --serve as a separate process: a loopback HTTP server
// answering "GET /size/<n>[/anything]" with a head and <n> body bytes, then
// closing. Against it the benchmark measures:
//  1. one probe of a 1 GiB page: the growth of this process's peak memory
//     (VmHWM) and the wall time, next to `curl -s -o /dev/null` on the same
//     page (best of three runs each);
//  2. a check run over 1,000 watched threads of 20 KiB each: the wall time of
//     the whole run and the time per thread.
// Options: --body-mib <n> (default 1024), --threads <n> (default 1000).
//
//   build/bin/bench_watch --tls [--body-mib <n>]
//
// measures instead, in a process of its own so that its peak memory is its
// own, one probe of an https page of that size against a TLS server (a
// separate process using OpenSSL, with a certificate from an authority made
// for the run by the openssl tool), next to `curl -s -o /dev/null` on the same
// page.

#include "watch/PageSizeProbe.h"
#include "watch/ReplyChecker.h"
#include "watch/StringWatchLists.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <QSslCertificate>
#include <QTemporaryDir>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// ---- the server process ----------------------------------------------------

// A connection's byte stream: plain, or TLS when ssl is set.
struct Stream {
    // The stream doesn't own either handle: serveConnection() frees the SSL object and closes the
    // socket. When ssl is set it works on top of this same fd.
    int fd = -1;
    SSL *ssl = nullptr;

    // Both branches give the number of bytes read, or 0 or less when the connection has ended or
    // failed, so callers need one test for plain and TLS.
    ssize_t receive(char *data, size_t size)
    {
        if (ssl)
            return SSL_read(ssl, data, int(size));
        return ::recv(fd, data, size, 0);
    }
    ssize_t sendSome(const char *data, size_t size)
    {
        if (ssl)
            return SSL_write(ssl, data, int(size));
        // MSG_NOSIGNAL turns a write to a closed connection into an error return. SSL_write offers
        // no such flag, which is why serveTls() ignores SIGPIPE for the whole process.
        return ::send(fd, data, size, MSG_NOSIGNAL);
    }
};

// One send may take only part of the data, so the rest is offered again until nothing is left.
// False means that the client is gone or the connection failed.
bool sendAll(Stream &stream, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = stream.sendSome(data, size);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

// Null means plain HTTP. serveTls() sets it before serve() starts the first connection thread, and
// it isn't changed afterwards, so the threads read it without a lock.
SSL_CTX *tlsContext = nullptr;

// Runs on a thread of its own and owns fd, which has to be closed on each way out. SSL_free() does
// not close a socket given by SSL_set_fd().
void serveConnection(int fd)
{
    Stream stream{fd, nullptr};
    if (tlsContext) {
        stream.ssl = SSL_new(tlsContext);
        SSL_set_fd(stream.ssl, fd);
        if (SSL_accept(stream.ssl) != 1) {
            SSL_free(stream.ssl);
            ::close(fd);
            return;
        }
    }
    std::string request;
    char buffer[4096];
    // The head may arrive in several pieces, and its closing blank line may be split between two
    // of them, so the search covers everything received so far, not just the last piece.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = stream.receive(buffer, sizeof buffer);
        if (got <= 0) {
            if (stream.ssl)
                SSL_free(stream.ssl);
            ::close(fd);
            return;
        }
        request.append(buffer, size_t(got));
    }
    long long size = 0;
    const size_t at = request.find("GET /size/");
    // atoll() stops at the first character that isn't a digit, so "/size/20480/thread7" gives
    // 20480 and the tail only makes addresses distinct. Another request keeps size 0 and gets an
    // empty page.
    if (at == 0)
        size = std::atoll(request.c_str() + std::strlen("GET /size/"));
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(size)
        + "\r\nConnection: close\r\n\r\n";
    // One block of 1 MiB shared by the connection threads, which only read it. A 1 GiB body goes
    // out as 1024 sends of it and is never held in memory, and a 20 KiB page takes one partial
    // send.
    static const std::vector<char> block(1 << 20, 'x');
    bool ok = sendAll(stream, head.data(), head.size());
    while (ok && size > 0) {
        const size_t piece = size_t(std::min<long long>(size, (long long)block.size()));
        ok = sendAll(stream, block.data(), piece);
        size -= (long long)piece;
    }
    if (stream.ssl) {
        // The TLS closing message has to go out before the socket's write side is shut, so that
        // the client can tell a finished stream from a cut one.
        SSL_shutdown(stream.ssl);
        SSL_free(stream.ssl);
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

// --serve-tls <certificate> <key>
int serve();
int serveTls(const char *certificate, const char *key)
{
    // A client that leaves early must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    tlsContext = SSL_CTX_new(TLS_server_method());
    // The certificate is loaded before the key, since OpenSSL compares the key with the
    // certificate already in the context and refuses one that doesn't belong to it.
    if (!tlsContext || SSL_CTX_use_certificate_chain_file(tlsContext, certificate) != 1
        || SSL_CTX_use_PrivateKey_file(tlsContext, key, SSL_FILETYPE_PEM) != 1) {
        ERR_print_errors_fp(stderr);
        return 1;
    }
    return serve();
}

// Returns 1 when the listening socket can't be set up. Otherwise it doesn't return: the accept
// loop runs until the thread watching standard input ends the process.
int serve()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, and getsockname() then reads which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 128) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 1;
    // The parent waits for this line as the sign that the server is ready, and it is printed after
    // listen(). The flush is needed because stdout is a pipe here and would keep the line in its
    // buffer.
    std::printf("%u\n", unsigned(ntohs(address.sin_port)));
    std::fflush(stdout);
    // Ends with the benchmark: its end closes our standard input.
    std::thread([] {
        char c;
        // read() returns 0 once the parent closes the pipe or ends. _Exit() then stops the process
        // without waiting for the accept loop or for open connections.
        while (::read(0, &c, 1) > 0) {
        }
        std::_Exit(0);
    }).detach();
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd >= 0)
            std::thread(serveConnection, fd).detach();
    }
}

// ---- the benchmark ---------------------------------------------------------

long peakMemoryKiB()
{
    // VmHWM is the highest resident size so far and doesn't fall when memory is freed, so callers
    // compare two readings. A line such as "VmHWM: 51200 kB" gives 51200, and -1 means it couldn't
    // be read.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// size stays -1 unless the probe completed. A failed run leaves its reason in failure.
struct ProbeRun {
    qint32 size = -1;
    double seconds = 0;
    QString failure;
};

// Turns the probe's signals into a plain call that returns when the page is measured or has
// failed.
ProbeRun probeOnce(PageSizeProbe &probe, const QString &address)
{
    ProbeRun run;
    QEventLoop loop;
    const auto done = QObject::connect(&probe, &PageSizeProbe::completed, &loop, [&](qint32 size) {
        run.size = size;
        loop.quit();
    });
    const auto failed = QObject::connect(&probe, &PageSizeProbe::failed, &loop, [&](const QString &text) {
        run.failure = text;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    probe.start(address);
    // The loop is entered only while the probe is still busy. If it ended inside start(), quit()
    // was called before exec() and would have no effect, and the loop would wait forever.
    if (probe.isBusy())
        loop.exec();
    run.seconds = timer.nsecsElapsed() / 1e9;
    // The lambdas refer to run and loop, which end with this call, while the caller uses the same
    // probe again for its next run.
    QObject::disconnect(done);
    QObject::disconnect(failed);
    return run;
}

// The time includes starting the curl process. A nonzero result, from curl itself or because it
// couldn't be started, comes back as -1 so that the caller can leave the run out.
double curlOnce(const QString &curl, const QStringList &options, const QString &url)
{
    QElapsedTimer timer;
    timer.start();
    const int code = QProcess::execute(
        curl, QStringList{QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null")} + options + QStringList{url});
    const double seconds = timer.nsecsElapsed() / 1e9;
    return code == 0 ? seconds : -1;
}

// Returns the argument after name, or fallback when name is absent or stands last with nothing
// after it.
int argValue(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

// One page of bodyBytes, probed three times and fetched three times by curl
// (with curlOptions): best wall times and this process's peak memory growth.
int largePageVersusCurl(PageSizeProbe &probe, const QString &probeOrigin, const QString &curlOrigin,
                        qint64 bodyBytes, const QStringList &curlOptions, const char *label)
{
    // A page this large is far past what the program takes from a forum.
    probe.setPageSizeLimit(bodyBytes);
    // The limit is set far beyond the expected time, so that a slow machine gives a slow result
    // and not a failure.
    probe.setPageTimeLimit(std::chrono::hours(1));
    // A small page first, so that memory taken once for networking, and for TLS where used, is
    // already in the baseline and isn't counted as growth caused by the large body.
    const ProbeRun warm = probeOnce(probe, probeOrigin + QStringLiteral("/size/20480"));
    if (warm.size != 20480) {
        std::fprintf(stderr, "warm-up failed: %s\n", qPrintable(warm.failure));
        return 1;
    }
    const QString bigPath = QStringLiteral("/size/") + QString::number(bodyBytes);
    const long baselineKiB = peakMemoryKiB();
    double bestProbe = 0;
    for (int i = 0; i < 3; ++i) {
        const ProbeRun run = probeOnce(probe, probeOrigin + bigPath);
        // The probe reports a qint32, so the expected size is capped at its largest value. 1024
        // MiB is 1073741824 and fits, while for 2048 MiB the expected result is 2147483647.
        if (run.size != qint32(std::min<qint64>(bodyBytes, 0x7fffffff))) {
            std::fprintf(stderr, "probe measured %d, failure: %s\n", run.size, qPrintable(run.failure));
            return 1;
        }
        // The first run sets the value, because the starting 0 would otherwise win every
        // comparison.
        bestProbe = i == 0 ? run.seconds : std::min(bestProbe, run.seconds);
    }
    const long peakKiB = peakMemoryKiB();
    const long growthKiB = peakKiB - baselineKiB;
    std::printf("%sprobe of a %lld MiB body: best wall time %.3f s (%.0f MiB/s)\n", label, bodyBytes >> 20, bestProbe,
                double(bodyBytes) / (1 << 20) / bestProbe);
    // The verdict is only printed. A FAIL here or in the curl comparison leaves the return value
    // at 0, and 1 is kept for a page that couldn't be measured.
    std::printf("peak memory (VmHWM): %ld KiB before, %ld KiB after, growth %ld KiB (limit 16384 KiB): %s\n",
                baselineKiB, peakKiB, growthKiB, growthKiB < 16 * 1024 ? "PASS" : "FAIL");

    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::printf("curl: not installed, comparison skipped\n");
        return 0;
    }
    // -1 stands for no successful fetch yet. Failed runs are left out, so the best time comes from
    // those that worked, and the comparison is dropped when none did.
    double bestCurl = -1;
    for (int i = 0; i < 3; ++i) {
        const double seconds = curlOnce(curl, curlOptions, curlOrigin + bigPath);
        if (seconds > 0)
            bestCurl = bestCurl < 0 ? seconds : std::min(bestCurl, seconds);
    }
    if (bestCurl > 0) {
        // A probe of 0.9 s against a curl of 0.6 s gives 1.50 and passes, and exactly twice curl's
        // time still passes.
        std::printf("%scurl -s -o /dev/null: best wall time %.3f s; probe/curl = %.2f (limit 2.00): %s\n", label,
                    bestCurl, bestProbe / bestCurl, bestProbe <= 2 * bestCurl ? "PASS" : "FAIL");
    } else {
        std::printf("curl: failed to fetch the page\n");
    }
    return 0;
}

// Runs in folder, so the plain file names in the arguments are made and found there. The channels
// are merged so that the tool's error text is in the output printed on failure, and a run longer
// than 60 seconds counts as failed.
bool runOpenssl(const QString &folder, const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    const bool ok = openssl.waitForFinished(60000) && openssl.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "openssl %s: %s\n", qPrintable(arguments.join(QLatin1Char(' '))), openssl.readAll().constData());
    return ok;
}

// The probe against curl over TLS, one large page.
int tlsBenchmark(const QString &self, qint64 bodyBytes)
{
    QTemporaryDir dir;
    const QString ec = QStringLiteral("ec_paramgen_curve:prime256v1");
    QFile extensions(dir.filePath(QStringLiteral("leaf.ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return 1;
    // Both clients ask for the server by its address, so the certificate has to name that address
    // as an IP entry.
    extensions.write("subjectAltName=IP:127.0.0.1\n");
    extensions.close();
    // Three steps, each using files of the ones before: a self-signed authority, a key and request
    // for the server, and the request signed by the authority with the extension file. The first
    // failure stops the chain, and -nodes leaves the keys without a passphrase, so nothing
    // prompts.
    if (!runOpenssl(dir.path(), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                 QStringLiteral("ec"), QStringLiteral("-pkeyopt"), ec, QStringLiteral("-nodes"),
                                 QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                 QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=Benchmark Authority")})
        || !runOpenssl(dir.path(), {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                                    QStringLiteral("-pkeyopt"), ec, QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                                    QStringLiteral("leaf.key"), QStringLiteral("-out"), QStringLiteral("leaf.csr"),
                                    QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")})
        || !runOpenssl(dir.path(), {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                                    QStringLiteral("leaf.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                                    QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-set_serial"),
                                    QStringLiteral("7"), QStringLiteral("-days"), QStringLiteral("2"),
                                    QStringLiteral("-extfile"), QStringLiteral("leaf.ext"), QStringLiteral("-out"),
                                    QStringLiteral("leaf.pem")}))
        return 1;
    const QString authority = dir.filePath(QStringLiteral("ca.pem"));

    QProcess server;
    server.start(self, {QStringLiteral("--serve-tls"), dir.filePath(QStringLiteral("leaf.pem")),
                        dir.filePath(QStringLiteral("leaf.key"))});
    // The server's first output is its port, so data to read means that it is listening. A
    // certificate it can't load ends it without that line and leads here as well.
    if (!server.waitForStarted() || !server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the TLS server process did not start\n");
        return 1;
    }
    const QString origin = QStringLiteral("https://127.0.0.1:") + QString::fromLatin1(server.readLine().trimmed());
    std::printf("TLS server: separate process (OpenSSL) at %s\n", qPrintable(origin));

    PageSizeProbe probe;
    // The probe gets the same authority file as curl does through --cacert, so both check the
    // server's certificate against the authority made for this run.
    probe.setTrustedAuthorities(QSslCertificate::fromPath(authority));
    const int result =
        largePageVersusCurl(probe, origin, origin, bodyBytes, {QStringLiteral("--cacert"), authority}, "TLS ");
    // Closing the server's standard input is its signal to end, and the wait gives it up to 5
    // seconds to do so.
    server.closeWriteChannel();
    server.waitForFinished(5000);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // The server modes are handled before QCoreApplication is built, so the server process runs on
    // plain sockets and threads without a Qt application.
    if (argc > 1 && std::strcmp(argv[1], "--serve") == 0)
        return serve();
    if (argc > 3 && std::strcmp(argv[1], "--serve-tls") == 0)
        return serveTls(argv[2], argv[3]);

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Widened before it is multiplied, since 4096 MiB is 4294967296 bytes, more than an int can
    // hold.
    const qint64 bodyBytes = qint64(argValue(args, QStringLiteral("--body-mib"), 1024)) * 1024 * 1024;
    const int threadCount = argValue(args, QStringLiteral("--threads"), 1000);
    if (args.contains(QStringLiteral("--tls")))
        return tlsBenchmark(app.applicationFilePath(), bodyBytes);

    QProcess server;
    server.start(app.applicationFilePath(), {QStringLiteral("--serve")});
    if (!server.waitForStarted() || !server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the server process did not start\n");
        return 1;
    }
    const quint16 port = quint16(server.readLine().trimmed().toUInt());
    std::printf("server: separate process on 127.0.0.1:%u\n", unsigned(port));

    // 1. One large page.
    PageSizeProbe probe(port);
    // The probe got the port in its constructor and takes a bare host here, while curl needs the
    // scheme and the port in the address.
    if (largePageVersusCurl(probe, QStringLiteral("127.0.0.1"), QStringLiteral("http://127.0.0.1:") + QString::number(port),
                            bodyBytes, {}, "") != 0)
        return 1;

    // 2. A check run over many small threads; every tenth has grown.
    StringWatchLists lists;
    // The server sends 20480 bytes for each of these threads. Entries 0, 10, 20 and so on are
    // stored with 10000 and must be reported as grown, while the others match and must stay
    // silent.
    for (int i = 0; i < threadCount; ++i)
        lists.appendEntry(QStringLiteral("http://127.0.0.1/size/20480/thread") + QString::number(i),
                          i % 10 == 0 ? QStringLiteral("10000") : QStringLiteral("20480"));
    ReplyChecker checker(lists, port);
    int found = 0;
    QString failure;
    QEventLoop loop;
    QObject::connect(&checker, &ReplyChecker::newReplyFound, &loop, [&] { ++found; });
    QObject::connect(&checker, &ReplyChecker::finished, &loop, &QEventLoop::quit);
    // The first failed thread ends the wait, and its reason makes the check below reject the run,
    // so a time with failures in it is never reported.
    QObject::connect(&checker, &ReplyChecker::postFailed, &loop, [&](const QString &, const QString &reason) {
        failure = reason;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    checker.startReplyCheck();
    // As in probeOnce(), the loop is entered only if the check is still running, because a
    // finished signal sent during the start would have been missed.
    if (checker.isRunning())
        loop.exec();
    const double runSeconds = timer.nsecsElapsed() / 1e9;
    // Rounds up to count the multiples of ten: 1000 threads give 100, and 1001 give 101 because
    // entry 1000 has grown too. Another count means the checker missed a change or reported one
    // that wasn't there.
    if (!failure.isEmpty() || found != (threadCount + 9) / 10) {
        std::fprintf(stderr, "check run went wrong: %d found, failure: %s\n", found, qPrintable(failure));
        return 1;
    }
    // The whole run divided by its threads, so checks that overlap lower the figure: 1.5 s over
    // 1000 threads is 1.5 ms each.
    const double perThreadMs = runSeconds * 1000 / threadCount;
    std::printf("check run over %d threads of 20 KiB: %.3f s, %.3f ms per thread (goal < 2 ms): %s\n", threadCount,
                runSeconds, perThreadMs, perThreadMs < 2 ? "PASS" : "FAIL");

    server.closeWriteChannel();
    server.waitForFinished(5000);
    return 0;
}
