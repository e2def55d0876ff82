// libFuzzer target: convertLinks must give exactly what the literal reference
// passes of the tests give, for any text and any link parts.
//
// Built and run by scripts/fuzz.sh (target convert_links_fuzz), or by hand:
//   build-fuzz/bin/convert_links_fuzz -max_len=2048 -dict=fuzz/convert_links.dict <copy of fuzz/corpus/convert_links>
//
// Input: the first byte picks the parts (html, ubb, all empty, or taken from
// the input: its two low bits) and whether "https://" addresses are linked
// too (its third bit); the rest is the text, decoded by FuzzSupport::textFromBytes
// (ASCII, 64 awkward UTF-16 units, raw units). With parts taken from the
// input, the first four stretches separated by 0x1E are the parts.
//
// The reference rebuilds the text at every address, so the text is cut to
// 1024 units and each part to 32: enough for every rule, and each run stays
// far below a second even under the sanitizers.

#include "formatting/LinkConversion.h"
#include "formatting/LinkConversionOracle.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    QString text = FuzzSupport::textFromBytes(data + 1, size - 1);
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

    const bool withHttps = (data[0] >> 2) & 1;
    const QString actual = convertLinks(text, parts[0], parts[1], parts[2], parts[3],
                                        withHttps ? LinkSchemes::HttpAndHttps : LinkSchemes::Http);
    const QString expected =
        LinkConversionOracle::convertLinks(text, parts[0], parts[1], parts[2], parts[3], withHttps);
    if (actual != expected) {
        std::fprintf(stderr, "https:    %s\ntext:     \"%s\"\nparts:    \"%s\" \"%s\" \"%s\" \"%s\"\nexpected: \"%s\"\nactual:   \"%s\"\n",
                     withHttps ? "linked too" : "left alone", FuzzSupport::escaped(text).constData(), FuzzSupport::escaped(parts[0]).constData(),
                     FuzzSupport::escaped(parts[1]).constData(), FuzzSupport::escaped(parts[2]).constData(),
                     FuzzSupport::escaped(parts[3]).constData(), FuzzSupport::escaped(expected).constData(),
                     FuzzSupport::escaped(actual).constData());
        std::abort();
    }
    return 0;
}
