// The posted-message check: the words of a typed message and their search in
// what a page shows.
//
// Input: the typed message and two stretches of page around it (each decoded
// by FuzzSupport::textFromBytes), and a byte of choices.
//
// Checks:
// - a message gives at most a dozen words;
// - a page showing the typed message itself (its ASCII letters in either
//   case) shows its words;
// - the same page with the message also held by a form control is not the
//   post, unless the message has no words (which every page shows).

#include "FuzzSupport.h"

#include "webforms/PostedMessageCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

namespace {

QString textOf(FuzzedDataProvider &provider, size_t maxLength)
{
    const std::string bytes = provider.ConsumeRandomLengthString(maxLength);
    return FuzzSupport::textFromBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

QString asciiCaseFlipped(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(char16_t(c.unicode() - (u'a' - u'A')));
        else if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const uint8_t choice = provider.ConsumeIntegral<uint8_t>();
    const QString typed = textOf(provider, 512);
    const QString before = textOf(provider, 512);
    const std::vector<uint8_t> rest = provider.ConsumeRemainingBytes<uint8_t>();
    const QString after = FuzzSupport::textFromBytes(rest.data(), rest.size());

    const PostedMessageWords words = PostedMessageWords::fromTypedMessage(typed);
    const QStringList parts = words.describe().split(u' ', Qt::SkipEmptyParts);
    qsizetype wordCount = 0;
    for (const QString &part : parts)
        wordCount += part.startsWith(QChar(0x2026)) ? 0 : 1;
    FUZZ_CHECK(wordCount <= 12);

    const QString shown = (choice & 1) ? asciiCaseFlipped(typed) : typed;
    // Spaced from its neighbours, so that no word or surrogate pair forms
    // across the seams.
    const QString page = before + QLatin1Char(' ') + shown + QLatin1Char(' ') + after;
    if (!words.shownIn(page)) {
        std::fprintf(stderr, "words: \"%s\"\npage: \"%s\"\n", FuzzSupport::escaped(words.describe()).constData(),
                     FuzzSupport::escaped(page).constData());
        FUZZ_CHECK(false);
    }
    FUZZ_CHECK(pageShowsPostedMessage(words, ShownPage{page, {}}));
    FUZZ_CHECK(pageShowsPostedMessage(words, ShownPage{page, {before, typed}}) == words.isEmpty());
    return 0;
}
