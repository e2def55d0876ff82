// The posted-message check as the browser drives it: insertions arm it,
// downloads complete, and their pages are read back later and in any order
// (some reads fail, stale or unknown check ids turn up).
//
// Input: a sequence of operations (arm with a typed text, re-arm, a completed
// download with its page, the page of one waiting check arriving, a read for
// an id nobody waits for).
//
// Check: once every page has arrived, the number of "Watch This Post" runs
// and the checks still pending are exactly those of a plain model that judges
// each download's page the moment the download completes; no check is left
// waiting, and a read nobody waits for changes nothing.

#include "FuzzSupport.h"

#include "webforms/PostedMessageCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Downloads judged one by one as they complete.
struct SequentialModel {
    PostedMessageWords words;
    int pendingChecks = 0;
    int watchRuns = 0;

    void arm(const QString &text)
    {
        words = PostedMessageWords::fromTypedMessage(text);
        pendingChecks = 4;
    }
    void rearm() { pendingChecks = 4; }
    void downloadCompleted(bool ok, const QString &page)
    {
        if (pendingChecks < 1)
            return;
        const bool examined = pendingChecks <= 4;
        --pendingChecks;
        if (examined && ok && pageShowsPostedMessage(words, ShownPage{page, {}})) {
            pendingChecks = 0;
            ++watchRuns;
        }
    }
};

struct WaitingRead {
    quint64 id = 0;
    bool ok = false;
    QString page;
};

QString smallText(FuzzedDataProvider &provider)
{
    const std::string bytes = provider.ConsumeRandomLengthString(24);
    return FuzzSupport::textFromBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const QUrl forum(QStringLiteral("http://forum.test/thread"));
    int watchRuns = 0;
    PostedMessageCheck check([&watchRuns] { ++watchRuns; });
    SequentialModel model;
    QList<WaitingRead> waiting;
    quint64 lastId = 0;

    auto deliver = [&](qsizetype index) {
        const WaitingRead read = waiting.takeAt(index);
        check.pageRead(read.id, read.ok, ShownPage{read.page, {}});
    };

    for (int step = 0; step < 200 && provider.remaining_bytes() > 0; ++step) {
        switch (provider.ConsumeIntegralInRange<int>(0, 5)) {
        case 0: {
            const QString text = smallText(provider);
            check.arm(text, text, forum);
            model.arm(text);
            break;
        }
        case 1:
            check.rearm();
            model.rearm();
            break;
        case 2:
        case 3: {
            const bool ok = provider.ConsumeBool();
            // A page that shows what is waited for, or something else.
            const QString page = provider.ConsumeBool()
                ? smallText(provider) + QLatin1Char(' ') + model.words.describe().toUpper() + QLatin1Char(' ')
                    + smallText(provider)
                : smallText(provider);
            model.downloadCompleted(ok, page);
            const quint64 id = check.downloadCompleted(forum);
            if (id != 0) {
                FUZZ_CHECK(id > lastId);
                lastId = id;
                waiting.append({id, ok, page});
            }
            break;
        }
        case 4:
            if (!waiting.isEmpty())
                deliver(provider.ConsumeIntegralInRange<qsizetype>(0, waiting.size() - 1));
            break;
        default: {
            // An id that nobody waits for (any more).
            quint64 stale = provider.ConsumeIntegralInRange<quint64>(0, lastId + 2);
            bool waited = false;
            for (const WaitingRead &read : std::as_const(waiting))
                waited = waited || read.id == stale;
            if (waited)
                break;
            const int runsBefore = watchRuns;
            const int pendingBefore = check.pendingPostChecks();
            const int inFlightBefore = check.checksInFlight();
            check.pageRead(stale, true, ShownPage{check.words().describe(), {}});
            FUZZ_CHECK(watchRuns == runsBefore);
            FUZZ_CHECK(check.pendingPostChecks() == pendingBefore);
            FUZZ_CHECK(check.checksInFlight() == inFlightBefore);
            break;
        }
        }
    }
    while (!waiting.isEmpty())
        deliver(provider.remaining_bytes() > 0 ? provider.ConsumeIntegralInRange<qsizetype>(0, waiting.size() - 1) : 0);

    FUZZ_CHECK(check.checksInFlight() == 0);
    if (watchRuns != model.watchRuns || check.pendingPostChecks() != model.pendingChecks) {
        std::fprintf(stderr, "watch runs %d, model %d; pending checks %d, model %d\n", watchRuns, model.watchRuns,
                     check.pendingPostChecks(), model.pendingChecks);
        FUZZ_CHECK(false);
    }
    return 0;
}
