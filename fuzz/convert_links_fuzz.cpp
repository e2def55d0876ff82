// libFuzzer target: convertLinks must give exactly what the plain statement
// of the rules in the tests gives, for any text and any link forms, and
// taking the markup it added away must give the text back.
//
// Built and run by scripts/fuzz.sh (target convert_links_fuzz), or by hand:
//   build-fuzz/bin/convert_links_fuzz -max_len=2048 -dict=fuzz/convert_links.dict <copy of fuzz/corpus/convert_links>
//
// Input: the first byte picks the forms (html, ubb, all empty, or taken from
// the input: its two low bits) and whether "https://" addresses are linked
// too (its third bit); the rest is the text, decoded by FuzzSupport::textFromBytes
// (ASCII, 64 awkward UTF-16 units, raw units). With forms taken from the
// input, the first six stretches separated by 0x1E are the forms' parts.
//
// The reference asks every rule afresh at every position, so the text is cut
// to 1024 units and each part to 32: enough for every rule, and each run
// stays far below a second even under the sanitizers.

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
    LinkForms forms;
    switch (data[0] % 4) {
    case 0:
        forms = linkFormsOf(defaultTemplateTable()[0]);
        break;
    case 1:
        forms = linkFormsOf(defaultTemplateTable()[1]);
        break;
    case 2:
        break;
    default:
        for (QString *part : {&forms.webOpen, &forms.webMiddle, &forms.webClose, &forms.mailOpen,
                              &forms.mailMiddle, &forms.mailClose}) {
            const qsizetype separator = text.indexOf(QChar(0x1E));
            if (separator < 0)
                break;
            *part = text.left(separator).left(32);
            text.remove(0, separator + 1);
        }
        break;
    }
    text.truncate(1024);

    const bool withHttps = (data[0] >> 2) & 1;
    const LinkSchemes schemes = withHttps ? LinkSchemes::HttpAndHttps : LinkSchemes::Http;
    const QString actual = convertLinks(text, forms, schemes);
    const QString expected = LinkConversionOracle::convertLinks(
        text, {forms.webOpen, forms.webMiddle, forms.webClose, forms.mailOpen, forms.mailMiddle, forms.mailClose},
        withHttps);
    if (actual != expected) {
        std::fprintf(stderr, "https:    %s\ntext:     \"%s\"\nexpected: \"%s\"\nactual:   \"%s\"\n",
                     withHttps ? "linked too" : "left alone", FuzzSupport::escaped(text).constData(),
                     FuzzSupport::escaped(expected).constData(), FuzzSupport::escaped(actual).constData());
        std::abort();
    }

    // The text as typed comes back once the links are taken away: every link
    // keeps its shown copy.
    const LinkConversionOracle::Forms markers = LinkConversionOracle::markerForms();
    const LinkForms markerForms{markers.webOpen,  markers.webMiddle,  markers.webClose,
                                markers.mailOpen, markers.mailMiddle, markers.mailClose};
    const QString back = LinkConversionOracle::withoutLinks(convertLinks(text, markerForms, schemes));
    if (!text.contains(QChar(0xE000)) && !text.contains(QChar(0xE001)) && !text.contains(QChar(0xE002))
        && !text.contains(QChar(0xE003)) && !text.contains(QChar(0xE004)) && !text.contains(QChar(0xE005))
        && back != text) {
        std::fprintf(stderr, "text:     \"%s\"\nback:     \"%s\"\n", FuzzSupport::escaped(text).constData(),
                     FuzzSupport::escaped(back).constData());
        std::abort();
    }
    return 0;
}
