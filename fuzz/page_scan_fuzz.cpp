// Auto-insert's page scan: normalizePageHtml (both passes), the work file,
// splitWorkFileLines, scanMessageForm and scanMessageElement.
//
// Input: the first byte picks the pass; the rest is the page's HTML decoded
// by FuzzSupport::textFromBytes (the browser hands over UTF-16, lone
// surrogates included).
//
// Checks:
// - normalising only adds line breaks, writes tag names in lower case and,
//   in the first pass, a ">" after each closing form tag: with CR, LF (and
//   in that pass ">") removed and ASCII letters folded, the text is the same;
// - a page without "<" comes out unchanged;
// - the work-file lines hold no CR, and a CR LF joined list of them is the
//   text with each CR LF or lone CR made CR LF;
// - the form found exists (enough form start lines) and mentions
//   "textarea"; no form is found in a page that never mentions it;
// - the control found is one of the controls before the form's end;
// - scanning through htmltemp.txt (findMessageFormInPass and
//   findMessageElement) gives what scanning the lines in memory gives;
// - normalising the normalised text again (second pass) finds the same.

#include "FuzzSupport.h"
#include "support/WorkFileScan.h"

#include "webforms/PageScan.h"

namespace {

QString comparable(QString text, bool dropGreaterThan)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    if (dropGreaterThan)
        text.remove(QLatin1Char('>'));
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    }
    return text;
}

bool startsWithTag(QStringView line, QLatin1StringView name)
{
    if (!line.startsWith(QLatin1Char('<')) || !line.mid(1).startsWith(name, Qt::CaseInsensitive))
        return false;
    const qsizetype after = 1 + name.size();
    if (after == line.size())
        return true;
    const QChar c = line.at(after);
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'/' || c == u'>';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = FuzzSupport::useScratchDataFolder();
    if (size == 0)
        return 0;
    const ScanPass pass = (data[0] & 1) ? ScanPass::InnerHtml : ScanPass::OuterHtml;
    const QString html = FuzzSupport::textFromBytes(data + 1, size - 1);

    const QString normalized = normalizePageHtml(html, pass);
    const bool outer = pass == ScanPass::OuterHtml;
    if (comparable(normalized, outer) != comparable(html, outer)) {
        std::fprintf(stderr, "html:       \"%s\"\nnormalized: \"%s\"\n", FuzzSupport::escaped(html).constData(),
                     FuzzSupport::escaped(normalized).constData());
        FUZZ_CHECK(comparable(normalized, outer) == comparable(html, outer));
    }
    if (!html.contains(QLatin1Char('<')))
        FUZZ_CHECK(normalized == html);

    const QString workText = normalized + QLatin1String("\r\n");
    const QList<QStringView> lines = splitWorkFileLines(workText);
    QStringList joined;
    for (QStringView line : lines) {
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')));
        joined.append(line.toString());
    }
    QString crLfText = workText;
    crLfText.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    crLfText.replace(QLatin1Char('\r'), QLatin1String("\r\n"));
    FUZZ_CHECK(joined.join(QLatin1String("\r\n")) + QLatin1String("\r\n") == crLfText);

    qsizetype formLines = 0;
    qsizetype controlLines = 0;
    for (QStringView line : lines) {
        if (startsWithTag(line, QLatin1StringView("form")))
            ++formLines;
        for (const char *tag : {"input", "textarea", "select", "button", "fieldset", "object", "output"}) {
            if (startsWithTag(line, QLatin1StringView(tag)))
                ++controlLines;
        }
    }

    const int form = scanMessageForm(lines);
    FUZZ_CHECK(form >= -1 && form < formLines);
    if (!html.contains(QLatin1String("textarea"), Qt::CaseInsensitive))
        FUZZ_CHECK(form == -1);
    const int element = scanMessageElement(lines, form);
    FUZZ_CHECK(element >= -1 && element < controlLines);
    if (form < 0)
        FUZZ_CHECK(element == -1);

    // Through the work file, as auto-insert runs it.
    FUZZ_CHECK(findMessageFormInPass(html, pass) == form);
    FUZZ_CHECK(findMessageElement(form) == element);

    // The scan's own output is read the same way again: the tags it broke
    // out are still the tags, and no new ones appear.
    if (pass == ScanPass::InnerHtml) {
        const QString twice = normalizePageHtml(normalized, pass) + QLatin1String("\r\n");
        const QList<QStringView> twiceLines = splitWorkFileLines(twice);
        if (scanMessageForm(twiceLines) != form || scanMessageElement(twiceLines, form) != element) {
            std::fprintf(stderr, "html: \"%s\"\nform %d element %d; again form %d element %d\n",
                         FuzzSupport::escaped(html).constData(), form, element, scanMessageForm(twiceLines),
                         scanMessageElement(twiceLines, form));
            FUZZ_CHECK(false);
        }
    }
    return 0;
}
