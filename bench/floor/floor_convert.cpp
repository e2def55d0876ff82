// Link conversion beside its floor: convertMessage of a 1 MiB message body
// (12,000 addresses, html template) against one copy of the same text into
// fresh memory, alternating. Also checks that the result equals the
// reference passes of the tests (exit status 1 when it does not).

#include "FloorTable.h"

#include "formatting/LinkConversion.h"
#include "formatting/LinkConversionOracle.h"
#include "formatting/MessageBodies.h"

#include <QElapsedTimer>

#include <ctime>
#include <functional>

namespace {

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

int main()
{
    const TemplateTable table = defaultTemplateTable();
    const Template &html = table[0];
    const QString text = outgoingText(MessageBodies::makeBody(MessageBodies::mebi, 2024).text);

    // Wall-clock time, and this thread's CPU time, which leaves out the waits
    // for a core on a busy machine.
    FloorTable::Series conversionCpu;
    FloorTable::Series copyCpu;
    const auto timed = [](FloorTable::Series &cpu, const std::function<void()> &work) {
        const double cpuBefore = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        cpu.values.push_back(threadCpuMs() - cpuBefore);
        return ms;
    };
    QString converted;
    QString copy;
    const auto timeConversion = [&] {
        const double ms = timed(conversionCpu, [&] { converted = convertMessage(text, QStringLiteral("html"), table); });
        converted.clear();
        return ms;
    };
    const auto timeCopy = [&] {
        const double ms = timed(copyCpu, [&] { copy = QString(text.constData(), text.size()); });
        copy.clear();
        return ms;
    };
    timeConversion();
    timeCopy();
    conversionCpu.values.clear();
    copyCpu.values.clear();
    FloorTable::Series quorvant;
    FloorTable::Series floor;
    FloorTable::alternate(101, timeConversion, timeCopy, quorvant, floor);
    FloorTable::printRow("convertLinks, 1 MiB, 12k addresses | one copy of the input", "ms", quorvant, floor);
    FloorTable::printRow("convertLinks, CPU time | one copy, CPU time", "ms", conversionCpu, copyCpu);

    const QString expected = LinkConversionOracle::convertLinks(text, html.LinkOpen01, html.LinkOpen02,
                                                                html.LinkClose01, html.MailCall01);
    if (convertMessage(text, QStringLiteral("html"), table) != expected) {
        std::fprintf(stderr, "convertMessage differs from the reference at 1 MiB\n");
        return 1;
    }
    return 0;
}
