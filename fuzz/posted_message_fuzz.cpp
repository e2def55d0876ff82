// The posted-message check: postedMessageSnippet and pageShowsSnippet.
//
// Input: the inserted text and two stretches of page around it (each decoded
// by FuzzSupport::textFromBytes), and a byte of choices.
//
// Checks:
// - the snippet is a non-empty beginning of any non-empty text and stops
//   before the first CR LF, CR, LF or "<" that is not the text's first
//   character;
// - a page holding the snippet shows it: as it is, with the case of its
//   ASCII letters changed, and written the way the browser writes text
//   ("&amp;", "&lt;", "&gt;", "&nbsp;");
// - an empty snippet is in every page.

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

QString asBrowserText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else if (c == QChar(0x00A0))
            out += QLatin1String("&nbsp;");
        else
            out += c;
    }
    return out;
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
    const QString inserted = textOf(provider, 512);
    const QString before = textOf(provider, 512);
    const std::vector<uint8_t> rest = provider.ConsumeRemainingBytes<uint8_t>();
    const QString after = FuzzSupport::textFromBytes(rest.data(), rest.size());

    const QString snippet = postedMessageSnippet(inserted);
    FUZZ_CHECK(inserted.startsWith(snippet));
    FUZZ_CHECK(snippet.isEmpty() == inserted.isEmpty());
    // Nothing that stops it occurs after its first character.
    for (qsizetype i = 1; i < snippet.size(); ++i) {
        const QChar c = snippet.at(i);
        if ((c == u'\r' || c == u'\n' || c == u'<') && inserted.indexOf(c) == i)
            FUZZ_CHECK(false);
    }
    // It runs up to the first of them (when that is not the first character).
    if (snippet.size() < inserted.size()) {
        const QChar stop = inserted.at(snippet.size());
        FUZZ_CHECK(stop == u'\r' || stop == u'\n' || stop == u'<');
        FUZZ_CHECK(inserted.indexOf(stop) == snippet.size()
                   || (stop == u'\r' && inserted.indexOf(QLatin1String("\r\n")) == snippet.size()));
    }

    QString shown = snippet;
    if (choice & 1)
        shown = asciiCaseFlipped(shown);
    if (choice & 2)
        shown = asBrowserText(shown);
    // Spaced from its neighbours, so that no surrogate pair forms across the
    // seams (a page never splits a character that way).
    const QString page = before + QLatin1Char(' ') + shown + QLatin1Char(' ') + after;
    if (!pageShowsSnippet(page, snippet)) {
        std::fprintf(stderr, "snippet: \"%s\"\npage: \"%s\"\n", FuzzSupport::escaped(snippet).constData(),
                     FuzzSupport::escaped(page).constData());
        FUZZ_CHECK(false);
    }
    FUZZ_CHECK(pageShowsSnippet(page, QString()));
    return 0;
}
