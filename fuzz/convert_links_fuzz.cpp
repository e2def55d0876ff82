// libFuzzer target: convertLinks must give exactly what the literal reference
// passes of the tests give, for any text and any link parts.
//
// Build and run without the project's build (needs a configured build folder
// for quorvant_app and the generated ProductInfo.h, here build-fmt):
//   clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
//     -fno-sanitize-recover=undefined -DQT_NO_CAST_FROM_ASCII -DQT_USE_QSTRINGBUILDER \
//     -DQT_NO_KEYWORDS -Isrc -Itests -Ibuild-fmt/src $(pkg-config --cflags Qt6Core) \
//     fuzz/convert_links.cpp src/formatting/LinkConversion.cpp src/formatting/TemplateTable.cpp \
//     build-fmt/src/app/libquorvant_app.a $(pkg-config --libs Qt6Core) -o convert_links_fuzz
//   mkdir -p corpus && ./convert_links_fuzz -max_len=2048 -dict=fuzz/convert_links.dict corpus
//
// Input: the first byte picks the parts (html, ubb, all empty, or taken from
// the input); the rest is the text. A byte below 0x80 is that ASCII character;
// 0x80-0xBF pick one of 64 awkward UTF-16 units (lone surrogates, NUL and
// control characters, characters whose low byte is "h", "@", CR, ...);
// 0xC0-0xFF and the next byte form a raw UTF-16 unit. With parts taken from
// the input, the first four stretches separated by 0x1E are the parts.
//
// The reference rebuilds the text at every address, so the text is cut to
// 1024 units and each part to 32: enough for every rule, and each run stays
// far below a second even under the sanitizers.

#include "formatting/LinkConversion.h"
#include "formatting/LinkConversionOracle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char16_t awkwardUnits[64] = {
    0x0000, 0x0001, 0x0009, 0x000B, 0x000C, 0x001B, 0x001F, 0x007F, // controls
    0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0xFFFE, 0xFFFF, // surrogates, non-characters
    0x0168, 0x0174, 0x0170, 0x013A, 0x012F, 0x0140, 0x010D, 0x010A, // low byte h t p : / @ CR LF
    0x0120, 0x012E, 0x013F, 0x012C, 0x0121, 0x0148, 0x0154, 0x0150, // low byte space . ? , ! H T P
    0x0130, 0x00DF, 0x212A, 0x017F, 0xFF48, 0xFF54, 0xFF50, 0xFF20, // case-mapping oddities, full-width
    0x00E9, 0x4E2D, 0x0085, 0x2028, 0x2029, 0x00A0, 0x3000, 0xFEFF, // other line and space characters
    u'h', u't', u'p', u':', u'/', u'@', u'.', u'\r',
    u'\n', u' ', u'?', u',', u'!', u'H', u'T', u'P',
};

QString decode(const uint8_t *data, size_t size)
{
    QString text;
    text.reserve(qsizetype(size));
    for (size_t k = 0; k < size; ++k) {
        const uint8_t byte = data[k];
        if (byte < 0x80) {
            text.append(QChar(char16_t(byte)));
        } else if (byte < 0xC0) {
            text.append(QChar(awkwardUnits[byte - 0x80]));
        } else if (k + 1 < size) {
            text.append(QChar(char16_t(((byte & 0x3F) << 8) | data[k + 1])));
            ++k;
        }
    }
    return text;
}

QString escaped(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
            out.append(c);
        else
            out.append(QStringLiteral("\\u%1").arg(unsigned(c.unicode()), 4, 16, QLatin1Char('0')));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    QString text = decode(data + 1, size - 1);
    QString parts[4];
    switch (data[0] % 4) {
    case 0: {
        const Template html = defaultTemplateTable()[0];
        parts[0] = html.LinkOpen01, parts[1] = html.LinkOpen02, parts[2] = html.LinkClose01,
        parts[3] = html.MailCall01;
        break;
    }
    case 1: {
        const Template ubb = defaultTemplateTable()[1];
        parts[0] = ubb.LinkOpen01, parts[1] = ubb.LinkOpen02, parts[2] = ubb.LinkClose01,
        parts[3] = ubb.MailCall01;
        break;
    }
    case 2:
        break;
    default:
        for (QString &part : parts) {
            const qsizetype separator = text.indexOf(QChar(0x1E));
            if (separator < 0)
                break;
            part = text.left(separator);
            text.remove(0, separator + 1);
        }
        break;
    }

    text.truncate(1024);
    for (QString &part : parts)
        part.truncate(32);

    const QString actual = convertLinks(text, parts[0], parts[1], parts[2], parts[3]);
    const QString expected = LinkConversionOracle::convertLinks(text, parts[0], parts[1], parts[2], parts[3]);
    if (actual != expected) {
        std::fprintf(stderr, "text:     \"%s\"\nparts:    \"%s\" \"%s\" \"%s\" \"%s\"\nexpected: \"%s\"\nactual:   \"%s\"\n",
                     qPrintable(escaped(text)), qPrintable(escaped(parts[0])), qPrintable(escaped(parts[1])),
                     qPrintable(escaped(parts[2])), qPrintable(escaped(parts[3])),
                     qPrintable(escaped(expected)), qPrintable(escaped(actual)));
        std::abort();
    }
    return 0;
}
