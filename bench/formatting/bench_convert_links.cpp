// Link conversion benchmark. Build (optimised) and run, from the repository:
//
//   cmake -S . -B build-fmt -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build-fmt --target bench_convert_links -j2 && build-fmt/bin/bench_convert_links
//
// Converts generated message bodies with the html template, the way the
// program does (convertMessage on the body followed by two line breaks), with
// convertLinks and with the literal reference passes of the tests, and prints:
// - the median time of several runs of each at 1 MiB (10,000 web and 2,000
//   e-mail addresses) and their ratio;
// - the peak memory allocated during one conversion, beyond what was allocated
//   before it, next to the size of the result;
// - time per MiB from 64 KiB to 4 MiB (and 16 MiB), to show the growth, with
//   the page faults per run (fresh memory the kernel maps on first touch).
// The exit status is 0 when convertMessage gave exactly the reference's
// result at 1 MiB. With --write-body FILE it only writes that 1 MiB message
// (bench/formatting/linkify_js.sh times JavaScript linkifiers on it).
// Sizes count characters; the bodies are ASCII, so a "1 MiB" body is 1 MiB in
// UTF-8 (2 MiB as a QString).
//
// Memory is counted by replacing malloc, calloc, realloc, free and the aligned
// allocators of the process (QString, and operator new, allocate through
// them) with wrappers around glibc's own, which add and subtract
// malloc_usable_size of every block. A realloc counts its new block before
// the old one is released, so the peak is an upper bound.

#include "formatting/LinkConversion.h"
#include "formatting/LinkConversionOracle.h"
#include "formatting/MessageBodies.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

// ---------------------------------------------------------------- allocation counting

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void __libc_free(void *pointer);
void *__libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<long long> allocatedBytes{0};
std::atomic<long long> peakBytes{0};

long long usableSize(void *pointer)
{
    return static_cast<long long>(malloc_usable_size(pointer));
}

void addBytes(long long bytes)
{
    const long long now = allocatedBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void countAllocation(void *pointer)
{
    if (pointer)
        addBytes(usableSize(pointer));
}

void countRelease(void *pointer)
{
    if (pointer)
        allocatedBytes.fetch_sub(usableSize(pointer), std::memory_order_relaxed);
}

} // namespace

extern "C" {

void *malloc(size_t size)
{
    void *pointer = __libc_malloc(size);
    countAllocation(pointer);
    return pointer;
}

void *calloc(size_t count, size_t size)
{
    void *pointer = __libc_calloc(count, size);
    countAllocation(pointer);
    return pointer;
}

void *realloc(void *pointer, size_t size)
{
    if (!pointer)
        return malloc(size);
    if (size == 0) {
        free(pointer);
        return nullptr;
    }
    const long long before = usableSize(pointer);
    void *moved = __libc_realloc(pointer, size);
    if (moved) {
        // Upper bound: the old and the new block both count at the peak.
        addBytes(usableSize(moved));
        allocatedBytes.fetch_sub(before, std::memory_order_relaxed);
    }
    return moved;
}

void free(void *pointer)
{
    countRelease(pointer);
    __libc_free(pointer);
}

void *memalign(size_t alignment, size_t size)
{
    void *pointer = __libc_memalign(alignment, size);
    countAllocation(pointer);
    return pointer;
}

void *aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void **result, size_t alignment, size_t size)
{
    void *pointer = memalign(alignment, size);
    if (!pointer)
        return 12; // ENOMEM
    *result = pointer;
    return 0;
}

} // extern "C"

namespace {

using namespace MessageBodies;

// Runs work and returns the most memory it held at once beyond what was
// allocated when it started (the result it returns included).
long long peakExtraBytes(const std::function<void()> &work)
{
    const long long baseline = allocatedBytes.load();
    peakBytes.store(baseline);
    work();
    return peakBytes.load() - baseline;
}

// ---------------------------------------------------------------- timing

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median wall-clock time of runs; also the median CPU time of this thread
// (which leaves out the waits for a core on a busy machine) and the page
// faults per run.
double medianMs(int runs, const std::function<QString()> &work, QString *result = nullptr,
                double *faultsPerRun = nullptr, double *medianCpuMs = nullptr)
{
    std::vector<double> times;
    std::vector<double> cpuTimes;
    const long faultsBefore = minorFaults();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        const double cpuBefore = threadCpuMs();
        timer.start();
        QString output = work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpuTimes.push_back(threadCpuMs() - cpuBefore);
        if (result && run == 0)
            *result = output;
    }
    if (faultsPerRun)
        *faultsPerRun = double(minorFaults() - faultsBefore) / runs;
    if (medianCpuMs)
        *medianCpuMs = median(cpuTimes);
    return median(times);
}

qsizetype countOf(const QString &text, const QString &what)
{
    return text.count(what);
}

QString convertWithOracle(const QString &text, const Template &html)
{
    return LinkConversionOracle::convertLinks(text, html.LinkOpen01, html.LinkOpen02, html.LinkClose01,
                                              html.MailCall01);
}

} // namespace

int main(int argc, char **argv)
{
    // --write-body FILE: the 1 MiB outgoing text, in UTF-8, for the
    // comparison with JavaScript linkifiers (linkify_js.sh); nothing else.
    if (argc == 3 && std::strcmp(argv[1], "--write-body") == 0) {
        QFile out(QString::fromLocal8Bit(argv[2]));
        const QByteArray bytes = outgoingText(makeBody(mebi, 2024).text).toUtf8();
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? 0 : 1;
    }
    const TemplateTable table = defaultTemplateTable();
    const Template &html = table[0];
    const QString selector = QStringLiteral("html");

    // The counting must see QString's own allocations.
    {
        const long long before = allocatedBytes.load();
        QString probe(qsizetype(mebi), QLatin1Char('x'));
        const long long held = allocatedBytes.load() - before;
        std::printf("allocation counting check: a QString of 1 Mi characters holds %lld bytes\n", held);
        if (held < 2 * mebi) {
            std::printf("allocation counting does not see QString's memory; giving up\n");
            return 1;
        }
    }

    // ---- 1 MiB: production against the reference
    const Body body = makeBody(mebi, 2024);
    const QString text = outgoingText(body.text);
    std::printf("\n1 MiB body: %lld characters, %d web and %d e-mail addresses, html template\n",
                (long long)body.text.size(), body.web, body.mail);

    QString fast;
    const int fastRuns = 31;
    double fastCpuMs = 0;
    const double fastMs = medianMs(fastRuns, [&] { return convertMessage(text, selector, table); }, &fast,
                                   nullptr, &fastCpuMs);
    const int oracleRuns = 3;
    QString slow;
    double oracleCpuMs = 0;
    const double oracleMs = medianMs(oracleRuns, [&] { return convertWithOracle(text, html); }, &slow,
                                     nullptr, &oracleCpuMs);

    const bool identical = fast == slow;
    const qsizetype webLinks = countOf(fast, QStringLiteral("<a href='http://"))
        + countOf(fast, QStringLiteral("<a href='HTTP://"));
    const qsizetype mailLinks = countOf(fast, QStringLiteral("<a href='mailto:"));
    std::printf("output: %lld characters; %lld web links, %lld e-mail links; identical to the reference: %s\n",
                (long long)fast.size(), (long long)webLinks, (long long)mailLinks, identical ? "yes" : "NO");
    std::printf("convertMessage  median of %2d runs: %9.3f ms wall clock, %9.3f ms CPU\n", fastRuns, fastMs,
                fastCpuMs);
    std::printf("reference       median of %2d runs: %9.3f ms wall clock, %9.3f ms CPU\n", oracleRuns, oracleMs,
                oracleCpuMs);
    std::printf("ratio reference / convertMessage: %.0fx wall clock, %.0fx CPU\n", oracleMs / fastMs,
                oracleCpuMs / fastCpuMs);

    const long long outputBytes = (long long)fast.size() * (long long)sizeof(QChar);
    const long long fastPeak = peakExtraBytes([&] { fast = convertMessage(text, selector, table); });
    std::printf("peak extra memory during convertMessage: %lld bytes = %.2f x the output's %lld bytes\n",
                fastPeak, double(fastPeak) / double(outputBytes), outputBytes);
    const long long slowPeak = peakExtraBytes([&] { slow = convertWithOracle(text, html); });
    std::printf("peak extra memory during the reference: %lld bytes = %.2f x the output\n", slowPeak,
                double(slowPeak) / double(outputBytes));
    slow.clear();

    // ---- growth
    std::printf("\ngrowth (same address density, html template):\n");
    std::printf("%10s %10s %5s %10s %11s %9s %10s %11s %12s %11s\n", "size", "addresses", "runs",
                "median ms", "ms per MiB", "CPU ms", "CPU/MiB", "faults/run", "peak/output", "ref ms/MiB");
    for (qsizetype size : {64 * 1024, 256 * 1024, 1024 * 1024, 4 * 1024 * 1024, 16 * 1024 * 1024}) {
        const Body sized = makeBody(size, quint32(size));
        const QString sizedText = outgoingText(sized.text);
        const int runs = size <= 256 * 1024 ? 101 : (size <= mebi ? 31 : (size <= 4 * mebi ? 11 : 5));
        QString output = convertMessage(sizedText, selector, table); // warm-up, not timed
        double faults = 0;
        double cpuMs = 0;
        const double ms = medianMs(runs, [&] { return convertMessage(sizedText, selector, table); }, &output,
                                   &faults, &cpuMs);
        const long long peak = peakExtraBytes([&] { output = convertMessage(sizedText, selector, table); });
        const double mib = double(size) / double(mebi);
        QString reference = QStringLiteral("-");
        if (size <= 256 * 1024) {
            const double refMs = medianMs(3, [&] { return convertWithOracle(sizedText, html); });
            reference = QString::number(refMs / mib, 'f', 1);
        } else if (size == mebi) {
            reference = QString::number(oracleMs, 'f', 1);
        }
        std::printf("%6lld KiB %10d %5d %10.3f %11.3f %9.3f %10.3f %11.0f %12.2f %11s\n",
                    (long long)(size / 1024), sized.web + sized.mail, runs, ms, ms / mib, cpuMs, cpuMs / mib,
                    faults,
                    double(peak) / double(output.size() * qsizetype(sizeof(QChar))),
                    qPrintable(reference));
    }
    std::printf("\nWall-clock time includes waiting for a core on a busy machine; CPU time does not. Both\n"
                "include the page faults of fresh memory, which glibc hands back to the system after large\n"
                "conversions; to see the conversion without them run with\n"
                "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295\n");
    return identical ? 0 : 1;
}
