#include "webforms/PageScan.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/FileIo.h"
#include "webforms/MessageBoxRule.h"

#include <array>
#include <optional>

namespace {

using MessageBoxRule::controlTags;
using MessageBoxRule::rawTextTags;
using MessageBoxRule::nonTextInputTypes;

constexpr QLatin1StringView lineBreak("\r\n");

bool isTagSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

bool endsTagName(QChar c)
{
    return isTagSpace(c) || c == u'/' || c == u'>';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Tag names ignore the case of ASCII letters only, as the browser's parser
// does.
bool sameName(QStringView name, QLatin1StringView lowerName)
{
    if (name.size() != lowerName.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t c = name[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
        if (c != char16_t(lowerName[i].unicode()))
            return false;
    }
    return true;
}

qsizetype tagNameLength(QStringView text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && !endsTagName(text[i]))
        ++i;
    return i - from;
}

std::optional<QLatin1StringView> controlTag(QStringView name)
{
    for (QLatin1StringView tag : controlTags) {
        if (sameName(name, tag))
            return tag;
    }
    return std::nullopt;
}

std::optional<QLatin1StringView> rawTextTag(QStringView name)
{
    for (QLatin1StringView tag : rawTextTags) {
        if (sameName(name, tag))
            return tag;
    }
    return std::nullopt;
}

// Reads the attributes of a start tag from just after its name, the way the
// browser's tokenizer does, so that a ">" or "<" in a quoted value does not end
// the tag. Returns the position after the closing ">" (the end of the text when
// there is none); the first "type" attribute's value goes to *type, and
// where each "value" attribute's value lies to *values.
struct ValueSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    bool quoted = false;
};
qsizetype skipStartTag(QStringView text, qsizetype from, QStringView *type = nullptr,
                       QList<ValueSpan> *values = nullptr)
{
    const qsizetype n = text.size();
    bool typeSeen = false;
    qsizetype i = from;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'>')
            return i + 1;
        if (isTagSpace(c) || c == u'/') {
            ++i;
            continue;
        }
        const qsizetype nameStart = i++;
        while (i < n && !endsTagName(text[i]) && text[i] != u'=')
            ++i;
        const QStringView name = text.mid(nameStart, i - nameStart);
        while (i < n && isTagSpace(text[i]))
            ++i;
        QStringView value;
        ValueSpan span;
        bool hasValue = false;
        if (i < n && text[i] == u'=') {
            hasValue = true;
            ++i;
            while (i < n && isTagSpace(text[i]))
                ++i;
            if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
                const qsizetype close = text.indexOf(text[i], i + 1);
                const qsizetype valueEnd = close < 0 ? n : close;
                value = text.mid(i + 1, valueEnd - i - 1);
                span = {i + 1, valueEnd, true};
                i = close < 0 ? n : close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !isTagSpace(text[i]) && text[i] != u'>')
                    ++i;
                value = text.mid(valueStart, i - valueStart);
                span = {valueStart, i, false};
            }
        }
        if (values && hasValue && sameName(name, QLatin1StringView("value")))
            values->append(span);
        // A repeated attribute is dropped by the browser: the first one counts.
        if (!typeSeen && sameName(name, QLatin1StringView("type"))) {
            typeSeen = true;
            if (type)
                *type = value;
        }
    }
    return n;
}

// Where the raw text of element `name` that starts at `from` ends: at its end
// tag, or at the end of the text.
qsizetype rawTextEnd(QStringView text, qsizetype from, QLatin1StringView name)
{
    qsizetype i = from;
    while ((i = text.indexOf(QLatin1StringView("</"), i)) >= 0) {
        const qsizetype nameStart = i + 2;
        const qsizetype nameEnd = nameStart + name.size();
        if (nameEnd <= text.size() && sameName(text.mid(nameStart, name.size()), name)
            && (nameEnd == text.size() || endsTagName(text[nameEnd])))
            return i;
        i = nameStart;
    }
    return text.size();
}

qsizetype commentEnd(QStringView text, qsizetype from)
{
    // "<!-->" and "<!--->" are complete (empty) comments.
    if (from < text.size() && text[from] == u'>')
        return from + 1;
    if (text.mid(from).startsWith(QLatin1StringView("->")))
        return from + 2;
    const qsizetype end = text.indexOf(QLatin1StringView("-->"), from);
    return end < 0 ? text.size() : end + 3;
}

bool isFormStartLine(QStringView line)
{
    return line.size() >= 5 && line[0] == u'<' && sameName(line.mid(1, tagNameLength(line, 1)), QLatin1StringView("form"));
}

bool isFormEndLine(QStringView line)
{
    return line.startsWith(QLatin1StringView("</form>"), Qt::CaseInsensitive);
}

// The control tag a work-file line starts with: its name, its first "type"
// attribute and where the tag ends.
struct LineControl {
    QLatin1StringView tag;
    QStringView type;
    qsizetype tagEnd = 0;
};

std::optional<LineControl> lineControl(QStringView line)
{
    if (line.isEmpty() || line[0] != u'<')
        return std::nullopt;
    const qsizetype nameLength = tagNameLength(line, 1);
    const auto tag = controlTag(line.mid(1, nameLength));
    if (!tag)
        return std::nullopt;
    LineControl control{*tag, {}, 0};
    control.tagEnd = skipStartTag(line, 1 + nameLength, &control.type);
    return control;
}

bool isControlLine(QStringView line)
{
    const auto control = lineControl(line);
    // An image button is not in the form's element collection.
    return control
        && !(control->tag == QLatin1StringView("input") && sameName(control->type, QLatin1StringView("image")));
}

bool mentionsTextarea(QStringView line)
{
    return line.contains(MessageBoxRule::mentionedWord, Qt::CaseInsensitive);
}

// A line that mentions "textarea" is taken as the message box only when its
// control can hold a message: a text area, an input that takes free text, or
// an input whose own tag mentions "textarea" (its name, say). A line that
// mentions it only in the markup after a hidden token or a button (a wrapper
// whose class names a text area) is passed over, or the message would vanish
// into that control while auto-insert reports success.
bool canHoldMessage(QStringView line)
{
    const auto control = lineControl(line);
    if (!control)
        return false;
    if (control->tag == QLatin1StringView("textarea"))
        return true;
    if (control->tag != QLatin1StringView("input"))
        return false;
    if (mentionsTextarea(line.left(control->tagEnd)))
        return true;
    for (QLatin1StringView nonText : nonTextInputTypes) {
        if (sameName(control->type, nonText))
            return false;
    }
    return true;
}

bool isMessageLine(QStringView line)
{
    return mentionsTextarea(line) && canHoldMessage(line);
}

} // namespace

QString normalizePageHtml(QStringView html, ScanPass pass)
{
    const qsizetype n = html.size();
    QString out;
    // Room for the added line breaks and the work file's final CR LF, so that
    // a large page is copied once.
    out.reserve(n + n / 8 + 64);
    qsizetype copied = 0; // html before this is already in out
    auto copyUpTo = [&](qsizetype at) {
        out.append(html.mid(copied, at - copied));
        copied = at;
    };
    int templateDepth = 0;
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype lt = html.indexOf(u'<', pos);
        if (lt < 0 || lt + 1 >= n)
            break;
        const QChar next = html[lt + 1];
        if (next == u'!' && html.mid(lt).startsWith(QLatin1StringView("<!--"))) {
            pos = commentEnd(html, lt + 4);
            continue;
        }
        if (next == u'!' || next == u'?') {
            const qsizetype end = html.indexOf(u'>', lt + 2);
            pos = end < 0 ? n : end + 1;
            continue;
        }
        if (next == u'/') {
            const qsizetype nameStart = lt + 2;
            if (nameStart >= n || !isAsciiLetter(html[nameStart])) {
                pos = nameStart;
                continue;
            }
            const qsizetype nameLength = tagNameLength(html, nameStart);
            const QStringView name = html.mid(nameStart, nameLength);
            if (sameName(name, QLatin1StringView("template"))) {
                if (templateDepth > 0)
                    --templateDepth;
            } else if (templateDepth == 0 && sameName(name, QLatin1StringView("form"))) {
                const qsizetype afterName = nameStart + nameLength;
                if (pass == ScanPass::OuterHtml) {
                    copyUpTo(lt);
                    out += lineBreak + QLatin1StringView("</form>") + lineBreak;
                    copied = afterName;
                } else if (afterName < n && html[afterName] == u'>') {
                    copyUpTo(lt);
                    out += lineBreak + QLatin1StringView("</form>") + lineBreak;
                    copied = afterName + 1;
                }
            }
            const qsizetype end = html.indexOf(u'>', nameStart + nameLength);
            pos = end < 0 ? n : end + 1;
            continue;
        }
        if (!isAsciiLetter(next)) {
            pos = lt + 1;
            continue;
        }

        const qsizetype nameStart = lt + 1;
        const qsizetype nameLength = tagNameLength(html, nameStart);
        const QStringView name = html.mid(nameStart, nameLength);
        QStringView type;
        QList<ValueSpan> values;
        pos = skipStartTag(html, nameStart + nameLength, &type, &values);
        if (sameName(name, QLatin1StringView("template"))) {
            ++templateDepth;
            continue;
        }
        if (templateDepth == 0) {
            if (sameName(name, QLatin1StringView("form"))) {
                copyUpTo(lt);
                out += lineBreak + QLatin1StringView("<form") + lineBreak;
                copied = nameStart + nameLength;
            } else if (const auto tag = controlTag(name)) {
                copyUpTo(lt);
                out += lineBreak + QLatin1Char('<') + *tag;
                copied = nameStart + nameLength;
                // A password a page script put into its box's value attribute
                // never reaches the work file: the value is left empty (an
                // unquoted one as "", so the next attribute stays apart).
                if (sameName(name, QLatin1StringView("input"))
                    && type.compare(QLatin1StringView("password"), Qt::CaseInsensitive) == 0) {
                    for (const ValueSpan &span : std::as_const(values)) {
                        copyUpTo(span.start);
                        if (!span.quoted)
                            out += QLatin1StringView("\"\"");
                        copied = span.end;
                    }
                }
            }
        }
        if (sameName(name, MessageBoxRule::plaintextTag))
            pos = n;
        else if (const auto rawText = rawTextTag(name))
            pos = rawTextEnd(html, pos, *rawText);
    }
    copyUpTo(n);
    return out;
}

QList<QStringView> splitWorkFileLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    qsizetype cr;
    while ((cr = text.indexOf(u'\r', start)) >= 0) {
        lines.append(text.mid(start, cr - start));
        start = cr + 1;
        if (start < text.size() && text[start] == u'\n')
            ++start;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

int scanMessageForm(const QList<QStringView> &lines)
{
    int formIndex = -1;
    bool inForm = false;
    for (QStringView line : lines) {
        if (!inForm && isFormStartLine(line)) {
            ++formIndex;
            inForm = true;
        }
        if (inForm) {
            if (isMessageLine(line))
                return formIndex;
            if (isFormEndLine(line))
                inForm = false;
        }
    }
    return -1;
}

int scanMessageElement(const QList<QStringView> &lines, int formIndex)
{
    if (formIndex < 0)
        return -1;
    int elementIndex = -1;
    int formCount = -1;
    for (QStringView line : lines) {
        if (isFormStartLine(line))
            ++formCount;
        if (formCount == formIndex) {
            if (isControlLine(line))
                ++elementIndex;
            if (isMessageLine(line))
                return elementIndex;
        } else if (formCount > formIndex) {
            break;
        }
    }
    return -1;
}

int findMessageFormInPass(QStringView html, ScanPass pass, QString *workText)
{
    QString text = normalizePageHtml(html, pass);
    text.append(lineBreak);
    // A work file: nobody needs it on disk before the scan goes on.
    if (!writeScratchFile(dataFilePath(QString::fromLatin1(DataFiles::htmlTemp)), text).ok)
        return -1;
    const int formIndex = scanMessageForm(splitWorkFileLines(text));
    if (workText)
        *workText = std::move(text);
    return formIndex;
}

int findMessageElementIn(QStringView workText, int formIndex)
{
    return scanMessageElement(splitWorkFileLines(workText), formIndex);
}
