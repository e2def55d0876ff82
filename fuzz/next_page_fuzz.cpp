// Finding a thread's next page, fed a page in pieces cut at fuzzer-chosen
// points, as the socket may deliver it.
//
// Input: a byte choosing the page's address, the page, then the lengths of
// the pieces (a piece past the data left takes the rest).
//
// Checks, whatever the cut:
// - the answer is the one found when the whole page is fed at once;
// - an answer is on the page's own site: it starts with the address's text
//   up to its path, followed by "/", holds no fragment and is not the page
//   itself; fetched again, it leads to the same place.

#include "FuzzSupport.h"

#include "watch/NextPageFinder.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

const char *const addresses[] = {
    "http://127.0.0.40/showthread.php?tid=1",
    "http://127.0.0.41/topic/2/test-topic",
    "127.0.0.1/thread/1",
    "https://forum.example:8443/t/1?p=2#post9",
    "https://[::1]/viewtopic.php?t=5",
    "http://forum.example",
};

QString prefixOf(const QString &address)
{
    const QString withoutFragment = address.left(address.indexOf(QLatin1Char('#')));
    qsizetype schemeLength = 0;
    if (withoutFragment.startsWith(QLatin1String("https://")))
        schemeLength = 8;
    else if (withoutFragment.startsWith(QLatin1String("http://")))
        schemeLength = 7;
    const qsizetype slash = withoutFragment.indexOf(QLatin1Char('/'), schemeLength);
    return slash < 0 ? withoutFragment : withoutFragment.left(slash);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString address = QString::fromLatin1(
        addresses[input.ConsumeIntegralInRange<size_t>(0, std::size(addresses) - 1)]);
    const std::string pageText = input.ConsumeRandomLengthString(256 * 1024);
    const QByteArray page(pageText.data(), qsizetype(pageText.size()));

    const QString whole = nextPageAddress(page, address);

    NextPageFinder finder;
    finder.reset(address);
    qsizetype at = 0;
    while (at < page.size()) {
        const qsizetype length = input.remaining_bytes() > 0
            ? qsizetype(input.ConsumeIntegralInRange<uint32_t>(1, 4096))
            : page.size() - at;
        const qsizetype piece = qMin(length, page.size() - at);
        finder.feed(QByteArrayView(page).sliced(at, piece));
        at += piece;
    }
    if (finder.nextPageAddress() != whole) {
        std::fprintf(stderr, "whole: %s\npieces: %s\n", qPrintable(whole), qPrintable(finder.nextPageAddress()));
        FUZZ_CHECK(finder.nextPageAddress() == whole);
    }
    if (whole.isEmpty())
        return 0;
    const QString prefix = prefixOf(address);
    if (!whole.startsWith(prefix + QLatin1Char('/')) || whole.contains(QLatin1Char('#'))
        || whole == address.left(address.indexOf(QLatin1Char('#')))) {
        std::fprintf(stderr, "address: %s\nnext: %s\n", qPrintable(address), qPrintable(whole));
        FUZZ_CHECK(false);
    }
    // Written as an address, the next page resolves to itself.
    FUZZ_CHECK(followingPageAddress(whole, {}, whole.mid(prefix.size())).isEmpty());
    return 0;
}
