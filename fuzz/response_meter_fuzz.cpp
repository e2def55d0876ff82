// The page-size probe's HTTP head parser and response meter, fed a response
// in pieces cut at fuzzer-chosen points, as the socket may deliver it.
//
// Input: a byte of choices, a run of one byte to insert (up to 160 KiB, so
// that head lines pass the meter's 64 KiB line limit), the response, then the
// lengths of the pieces (a piece past the data left takes the rest).
//
// Checks, whatever the cut:
// - the meter ends exactly as one fed the whole response at once: head
//   complete or not, bytes received, Content-Length, progress text;
// - with a complete head, the size is the number of bytes after the first
//   CR LF CR LF (held at the largest 32-bit number) and Content-Length is
//   that of the first head line (split at CR LF, each cut to the line limit)
//   that contains "Content-Length";
// - arrive() shows progress exactly for arrivals after the head was complete;
// - what the meter holds never grows past the line limit and a few bytes;
// - the head counts as too long exactly when more than its limit arrived
//   without the blank line (the run may then pass that limit).

#include "FuzzSupport.h"

#include "watch/ResponseMeter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <limits>

namespace {

constexpr qsizetype retainedLimit = ResponseMeter::maxHeadLineBytes + 64;

struct Expected {
    bool headerDone = false;
    qint32 received = 0;
    qint32 contentLength = 0;
};

Expected measure(const QByteArray &response, qint64 extraBody)
{
    Expected expected;
    const qsizetype blank = response.indexOf("\r\n\r\n");
    if (blank < 0) {
        expected.received = qint32(qMin<qint64>(response.size(), std::numeric_limits<qint32>::max()));
        return expected;
    }
    expected.headerDone = true;
    const qint64 body = response.size() - (blank + 4) + extraBody;
    expected.received = qint32(qMin<qint64>(body, std::numeric_limits<qint32>::max()));
    const QList<QByteArray> lines = response.left(blank).split('\n');
    // split('\n') then re-joining lines that did not end in CR gives the
    // CR LF lines with their lone LFs inside.
    QByteArray line;
    QList<QByteArray> headLines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        line += lines.at(i);
        const bool last = i + 1 == lines.size();
        if (last) {
            headLines.append(line);
        } else if (line.endsWith('\r')) {
            line.chop(1);
            headLines.append(line);
            line.clear();
        } else {
            line += '\n';
        }
    }
    for (const QByteArray &head : std::as_const(headLines)) {
        const QByteArray kept = head.left(ResponseMeter::maxHeadLineBytes);
        if (kept.contains("Content-Length")) {
            expected.contentLength = contentLengthOfLine(kept);
            break;
        }
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const uint8_t choices = provider.ConsumeIntegral<uint8_t>();
    const qsizetype runLimit = (choices & 8) ? qsizetype(ResponseMeter::maxHeadBytes) + 64 * 1024 : 160 * 1024;
    const qsizetype runLength = provider.ConsumeIntegralInRange<qsizetype>(0, runLimit);
    const char runByte = provider.ConsumeIntegral<char>();
    const uint16_t runAt = provider.ConsumeIntegral<uint16_t>();
    const std::string body = provider.ConsumeRandomLengthString(8192);
    QByteArray response(body.data(), qsizetype(body.size()));
    if ((choices & 1) && runLength > 0)
        response.insert(response.isEmpty() ? 0 : runAt % (response.size() + 1), QByteArray(runLength, runByte));
    const qint64 extraBody = (choices & 2) ? qint64(provider.ConsumeIntegral<uint32_t>()) * 2 : 0;

    ResponseMeter meter;
    qsizetype fed = 0;
    while (fed < response.size()) {
        qsizetype piece = response.size() - fed;
        if (provider.remaining_bytes() > 0)
            piece = qMin(piece, provider.ConsumeIntegralInRange<qsizetype>(0, 4 * ResponseMeter::maxHeadLineBytes));
        const QByteArrayView bytes = QByteArrayView(response).sliced(fed, piece);
        const bool doneBefore = meter.headerDone();
        if (doneBefore && (choices & 4)) {
            meter.countBody(piece);
        } else {
            const QString progress = meter.arrive(bytes);
            FUZZ_CHECK(progress.isNull() == !doneBefore);
            if (doneBefore)
                FUZZ_CHECK(progress == meter.progressText());
        }
        FUZZ_CHECK(meter.retainedBytes() <= retainedLimit);
        fed += piece;
    }
    if (extraBody > 0 && meter.headerDone())
        meter.countBody(extraBody);

    ResponseMeter whole;
    whole.feed(response);
    FUZZ_CHECK(whole.retainedBytes() <= retainedLimit);
    if (extraBody > 0 && whole.headerDone())
        whole.countBody(extraBody);

    FUZZ_CHECK(meter.headerDone() == whole.headerDone());
    FUZZ_CHECK(meter.received() == whole.received());
    FUZZ_CHECK(meter.contentLength() == whole.contentLength());
    FUZZ_CHECK(meter.progressText() == whole.progressText());

    const Expected expected = measure(response, meter.headerDone() ? extraBody : 0);
    FUZZ_CHECK(meter.headerDone() == expected.headerDone);
    FUZZ_CHECK(meter.received() == expected.received);
    if (expected.headerDone && meter.contentLength() != expected.contentLength) {
        std::fprintf(stderr, "Content-Length %d, expected %d\n", meter.contentLength(), expected.contentLength);
        FUZZ_CHECK(false);
    }

    const bool tooLong = !expected.headerDone && response.size() > ResponseMeter::maxHeadBytes;
    FUZZ_CHECK(meter.headTooLong() == tooLong);
    FUZZ_CHECK(whole.headTooLong() == tooLong);

    // The meter starts over clean.
    meter.reset();
    FUZZ_CHECK(!meter.headerDone() && meter.received() == 0 && meter.contentLength() == 0);
    return 0;
}
