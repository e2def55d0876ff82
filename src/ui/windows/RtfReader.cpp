#include "ui/windows/RtfReader.h"

#include "kit/widgets/Twips.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Windows-1252 code points for the bytes 0x80 to 0x9F; the other bytes are
// Latin-1. Bytes the code page leaves undefined read as U+FFFD.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// The byte 0x96 is entry 0x16 (22) of the table, U+2013; 0xE9 lies outside the table's range and
// stays U+00E9.
QChar fromCp1252(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(cp1252High[byte - 0x80]);
    return QChar(char16_t(byte));
}

// Destinations whose content is never shown.
bool isSkippedDestination(const QByteArray &word)
{
    static const char *const words[] = {
        "fonttbl", "filetbl", "stylesheet", "listtable", "listoverridetable", "revtbl",
        "rsidtbl", "info", "pict", "object", "objdata", "header", "headerl", "headerr",
        "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation",
        "atnid", "atnauthor", "fldinst", "generator", "xmlnstbl", "themedata",
        "colorschememapping", "datastore", "latentstyles", "pgdsctbl", "pn", "nonshppict",
        "shp", "shpinst", "sp", "sn", "sv", "title", "subject", "author", "operator",
        "keywords", "comment", "doccomm", "company", "category", "bkmkstart", "bkmkend",
        "tc", "xe", "txe", "rxe", "private", "template", "userprops", "docvar", "ftnsep",
        "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "pntxta", "pntxtb",
        "passwordhash", "wgrffmtfilter", "expandedcolortbl", "listpicture", "mmathPr",
    };
    for (const char *w : words) {
        if (word == w)
            return true;
    }
    return false;
}

// Where a group's bytes go: into the document, nowhere, or into the colour table. A nested group
// starts with its parent's value and nothing turns Skip back into Text, so whatever a skipped
// group contains stays hidden until its own closing brace.
enum class Destination { Text, Skip, ColourTable };

// The defaults are what \plain restores; 24 half-points are 12 points. The equality test decides
// whether the next character may join the buffered run, so a new character property has to take
// part in it.
struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int fontHalfPoints = 24;
    int colour = 0;    // index into the colour table, 0 = automatic
    int highlight = 0; // likewise, 0 = none

    bool operator==(const CharState &) const = default;
};

// The defaults are what \pard restores, including an empty list of tab stops.
struct ParagraphState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0; // twips
    int rightIndent = 0;
    int firstLineIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    std::vector<int> tabStops; // \txN, twips from the page's left margin
};

// Each group that is opened copies the list, so this limit also bounds the cost of an opening
// brace. While the list is full, further \tx words are ignored.
constexpr std::size_t maxTabStops = 64;

struct GroupState {
    CharState chars;
    ParagraphState paragraph;
    Destination destination = Destination::Text;
    int unicodeSkip = 1; // \ucN
};

// The bottom entry of m_groups stands for text outside all braces and is never popped, so state()
// is valid at any moment. A parser is good for one run, since nothing resets its position or
// flags.
class Parser
{
public:
    Parser(const QByteArray &input, QTextDocument *document)
        : m_input(input)
        , m_cursor(document)
    {
        // openGroup() never lets the stack grow past this size, so later pushes do not reallocate
        // it.
        m_groups.reserve(RtfReader::maxGroupDepth);
        m_groups.push_back(GroupState());
    }

    bool run();

private:
    GroupState &state() { return m_groups.back(); }

    void openGroup();
    void closeGroup();
    void controlWord(const QByteArray &word, bool hasParameter, int parameter);
    void controlSymbol(char symbol);
    void textByte(unsigned char byte);
    void put(QChar c);
    bool skipFallback();
    void flushText();
    void endParagraph();
    QTextCharFormat charFormat(const CharState &chars) const;
    QTextBlockFormat blockFormat(const ParagraphState &p) const;
    std::optional<QColor> tableColour(int index) const;

    bool atEnd() const { return m_pos >= m_input.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(m_input.at(m_pos)); }
    int readParameter(bool *hasParameter);

    // Held by reference, so the caller's bytes must stay alive and unchanged until run() returns.
    const QByteArray &m_input;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    std::vector<GroupState> m_groups;
    int m_overflowDepth = 0; // groups opened beyond maxGroupDepth
    bool m_sawRtfHeader = false;
    bool m_damaged = false;
    bool m_ignorableNext = false; // after \*
    int m_pendingSkip = 0;        // fallback characters still to drop after \uN

    QString m_text;
    // The formatting of everything in m_text, kept apart from the group state because that may
    // change before the text is flushed.
    CharState m_textChars;
    ParagraphState m_lastParagraph; // in force when the last character was read

    std::vector<std::optional<QColor>> m_colours;
    // -1 means that the component was not given. This tells the automatic colour (all three
    // missing) from an explicit black (all three 0).
    int m_red = -1, m_green = -1, m_blue = -1;
};

constexpr std::size_t maxColourTableEntries = 4096;

// Reads an optional minus sign and the digits after it, leaving m_pos behind them. A minus without
// a digit is left in the input as text: "\b-x" turns bold on and shows "-x".
int Parser::readParameter(bool *hasParameter)
{
    *hasParameter = false;
    bool negative = false;
    if (!atEnd() && peek() == '-' && m_pos + 1 < m_input.size()
        && std::isdigit(static_cast<unsigned char>(m_input.at(m_pos + 1)))) {
        negative = true;
        ++m_pos;
    }
    long long value = 0;
    while (!atEnd() && std::isdigit(peek())) {
        *hasParameter = true;
        // Saturate: the digits are still consumed, the value stops growing.
        if (value <= std::numeric_limits<int>::max())
            value = value * 10 + (peek() - '0');
        ++m_pos;
    }
    // 99999999999 stops growing at 9999999999 and comes out as 2147483647. The smallest result is
    // -2147483647, so the negation below cannot overflow.
    value = std::min<long long>(value, std::numeric_limits<int>::max());
    return int(negative ? -value : value);
}

bool Parser::run()
{
    // Text outside every group is read like text inside one: a file that
    // lost its opening brace still shows its words.
    while (!atEnd()) {
        const unsigned char c = peek();
        // Advanced before the dispatch, so each handler starts at the byte after the one that
        // selected it.
        ++m_pos;
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        case '\\': {
            if (atEnd()) {
                m_damaged = true;
                break;
            }
            const unsigned char next = peek();
            if (std::isalpha(next)) {
                const qsizetype start = m_pos;
                while (!atEnd() && std::isalpha(peek()))
                    ++m_pos;
                // Control words are at most 32 letters; longer ones are junk
                // and compare unequal to every word we know.
                const QByteArray word = m_input.mid(start, std::min<qsizetype>(m_pos - start, 33));
                bool hasParameter = false;
                const int parameter = readParameter(&hasParameter);
                // One space ends a control word and belongs to it. A second one is text, so "\b"
                // followed by two spaces and "x" shows " x".
                if (!atEnd() && peek() == ' ')
                    ++m_pos;
                controlWord(word, hasParameter, parameter);
            } else {
                ++m_pos;
                controlSymbol(char(next));
            }
            break;
        }
        case '\r':
        case '\n':
            break;
        default:
            textByte(c);
            break;
        }
    }
    if (m_groups.size() > 1 || m_overflowDepth > 0)
        m_damaged = true;
    flushText();
    // A last paragraph without its mark keeps the properties it was read with.
    m_cursor.setBlockFormat(blockFormat(m_lastParagraph));
    return m_sawRtfHeader && !m_damaged;
}

// The new group starts as a copy of the current state, so what it changes is undone by its closing
// brace. Beyond the depth limit only a counter grows, and the deeper group's words then act on the
// deepest state kept.
void Parser::openGroup()
{
    m_pendingSkip = 0;
    if (m_groups.size() >= std::size_t(RtfReader::maxGroupDepth)) {
        ++m_overflowDepth;
        m_damaged = true;
        return;
    }
    GroupState inner = state();
    m_groups.push_back(inner);
}

void Parser::closeGroup()
{
    m_pendingSkip = 0;
    m_ignorableNext = false;
    // Groups that were only counted are innermost, so their closing braces come first and must not
    // pop a real state.
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_groups.size() <= 1) {
        // A stray closing brace: keep reading with the outer state.
        m_damaged = true;
        return;
    }
    // Only the brace that ends the table itself discards a half-read colour. A group nested in the
    // table leaves the components for the next ';'.
    if (state().destination == Destination::ColourTable
        && m_groups[m_groups.size() - 2].destination != Destination::ColourTable) {
        m_red = m_green = m_blue = -1;
    }
    // Buffered text needs no flush here: it carries its own formatting, and put() compares that
    // with the restored state when the next character arrives.
    m_groups.pop_back();
}

bool Parser::skipFallback()
{
    if (m_pendingSkip > 0) {
        --m_pendingSkip;
        return true;
    }
    return false;
}

// The order of the tests matters. \bin comes first because its data must be jumped over in hidden
// groups and fallback text too; formatting words come last and are reached only in a group whose
// text is shown.
void Parser::controlWord(const QByteArray &word, bool hasParameter, int parameter)
{
    // \bin is followed by raw bytes, which must never be read as RTF.
    if (word == "bin") {
        const qsizetype count = hasParameter ? std::max(parameter, 0) : 0;
        // run() has already consumed the space after the number, so the count starts at the first
        // data byte. It is capped at the bytes left, which keeps m_pos within the input.
        m_pos += std::min<qsizetype>(count, m_input.size() - m_pos);
        return;
    }
    if (skipFallback())
        return;

    GroupState &s = state();
    if (m_ignorableNext) {
        m_ignorableNext = false;
        // \* marks a destination that a reader may ignore: we know none of
        // them, so the whole group is skipped.
        s.destination = Destination::Skip;
        return;
    }
    if (word == "rtf") {
        m_sawRtfHeader = true;
        return;
    }
    if (isSkippedDestination(word)) {
        s.destination = Destination::Skip;
        return;
    }
    if (s.destination == Destination::Skip)
        return;
    if (word == "colortbl") {
        s.destination = Destination::ColourTable;
        // A later table replaces the earlier one. Text already inserted keeps its colours, because
        // indexes are resolved when a run is flushed.
        m_colours.clear();
        m_red = m_green = m_blue = -1;
        return;
    }
    if (s.destination == Destination::ColourTable) {
        // A component without a number becomes 0, which still counts as given.
        const int component = std::clamp(parameter, 0, 255);
        if (word == "red")
            m_red = component;
        else if (word == "green")
            m_green = component;
        else if (word == "blue")
            m_blue = component;
        return;
    }

    // "\b" and "\b1" switch bold on, "\b0" switches it off; italic and the underline words follow
    // the same rule.
    const bool on = !hasParameter || parameter != 0;
    CharState &c = s.chars;
    ParagraphState &p = s.paragraph;
    if (word == "par" || word == "sect" || word == "page") {
        endParagraph();
    } else if (word == "line") {
        put(QChar::LineSeparator);
    } else if (word == "tab") {
        put(QLatin1Char('\t'));
    } else if (word == "b") {
        c.bold = on;
    } else if (word == "i") {
        c.italic = on;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash") {
        c.underline = on;
    } else if (word == "ulnone") {
        c.underline = false;
    } else if (word == "fs") {
        // "\fs0" and a bare "\fs" leave the size as it was, while "\fs1" is raised to the minimum
        // of 2.
        if (hasParameter && parameter > 0)
            c.fontHalfPoints = std::clamp(parameter, RtfReader::minFontHalfPoints, RtfReader::maxFontHalfPoints);
    } else if (word == "cf") {
        // Stored unchecked, since tableColour() copes with an index outside the table.
        c.colour = hasParameter ? parameter : 0;
    } else if (word == "highlight" || word == "cb") {
        c.highlight = hasParameter ? parameter : 0;
    } else if (word == "plain") {
        c = CharState();
    } else if (word == "pard") {
        p = ParagraphState();
    } else if (word == "ql") {
        p.alignment = Qt::AlignLeft;
    } else if (word == "qc") {
        p.alignment = Qt::AlignHCenter;
    } else if (word == "qr") {
        p.alignment = Qt::AlignRight;
    } else if (word == "qj") {
        p.alignment = Qt::AlignJustify;
    } else if (word == "li") {
        p.leftIndent = parameter;
    } else if (word == "ri") {
        p.rightIndent = parameter;
    } else if (word == "fi") {
        p.firstLineIndent = parameter;
    } else if (word == "sb") {
        p.spaceBefore = parameter;
    } else if (word == "sa") {
        p.spaceAfter = parameter;
    } else if (word == "tx") {
        if (p.tabStops.size() < maxTabStops)
            p.tabStops.push_back(parameter);
    } else if (word == "uc") {
        s.unicodeSkip = std::clamp(parameter, 0, 16);
    } else if (word == "u") {
        // A signed 16-bit value; negative values stand for 32768..65535.
        int unit = parameter < 0 ? parameter + 65536 : parameter;
        if (unit < 0 || unit > 0xFFFF)
            unit = QChar::ReplacementCharacter;
        put(QChar(char16_t(unit)));
        // Set after the character is put, and in hidden groups too, so that the fallback is
        // counted the same way everywhere.
        m_pendingSkip = s.unicodeSkip;
    } else if (word == "emdash") {
        put(QChar(0x2014));
    } else if (word == "endash") {
        put(QChar(0x2013));
    } else if (word == "bullet") {
        put(QChar(0x2022));
    } else if (word == "lquote") {
        put(QChar(0x2018));
    } else if (word == "rquote") {
        put(QChar(0x2019));
    } else if (word == "ldblquote") {
        put(QChar(0x201C));
    } else if (word == "rdblquote") {
        put(QChar(0x201D));
    }
    // Every other word (fonts, code pages, page setup, ...) changes nothing
    // the viewer shows.
}

void Parser::controlSymbol(char symbol)
{
    if (symbol == '\'') {
        // \'hh: one byte of the document's code page.
        int value = 0;
        int digits = 0;
        while (digits < 2 && !atEnd() && std::isxdigit(peek())) {
            const unsigned char h = peek();
            value = value * 16 + (std::isdigit(h) ? h - '0' : std::tolower(h) - 'a' + 10);
            ++m_pos;
            ++digits;
        }
        // The digits are consumed before this test, so a dropped \'3f disappears whole and does
        // not leave "3f" behind as text. Without any digit the symbol produces nothing.
        if (digits == 0 || skipFallback())
            return;
        textByte(static_cast<unsigned char>(value));
        return;
    }
    if (skipFallback())
        return;
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        textByte(static_cast<unsigned char>(symbol));
        break;
    case '~':
        put(QChar(0x00A0));
        break;
    case '_':
        put(QChar(0x2011));
        break;
    case '*':
        // Only remembered here: the next control word makes the group a skipped one, and a closing
        // brace before that cancels it.
        m_ignorableNext = true;
        break;
    // A backslash before a line break acts like \par. With a CR LF pair the CR ends the paragraph
    // and run() drops the LF, so there is only one break.
    case '\r':
    case '\n':
        if (state().destination == Destination::Text)
            endParagraph();
        break;
    case '\t':
        put(QLatin1Char('\t'));
        break;
    default:
        // \- (optional hyphen), \| and \: mark places, not characters.
        break;
    }
}

void Parser::textByte(unsigned char byte)
{
    if (skipFallback())
        return;
    GroupState &s = state();
    if (s.destination == Destination::ColourTable) {
        // A ';' closes an entry. "\red255\green0\blue0;" adds pure red, and a bare ';' adds an
        // automatic entry. A table that opens with a bare ';' therefore has its first real colour
        // at index 1.
        if (byte == ';') {
            if (m_colours.size() < maxColourTableEntries) {
                if (m_red < 0 && m_green < 0 && m_blue < 0)
                    m_colours.push_back(std::nullopt); // the automatic colour
                else
                    m_colours.push_back(QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
            }
            m_red = m_green = m_blue = -1;
        }
        return;
    }
    if (byte == '\t') {
        put(QLatin1Char('\t'));
        return;
    }
    if (byte < 0x20)
        return; // other control bytes are not text
    put(fromCp1252(byte));
}

// Characters from bytes and from control words alike arrive here, so this is where those of hidden
// groups are dropped.
void Parser::put(QChar c)
{
    if (state().destination != Destination::Text)
        return;
    // Control characters (from \uN or raw bytes) are not text; tabs and
    // line separators come through as themselves.
    if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
        return;
    // A run has a single format, so text with other formatting is written out before this
    // character starts a new run.
    if (!m_text.isEmpty() && !(m_textChars == state().chars))
        flushText();
    if (m_text.isEmpty())
        m_textChars = state().chars;
    m_text.append(c);
    // Kept because closing the outer group restores older properties before run() formats the last
    // block. In "{\rtf1\qc Hello}" the state is left-aligned again by then, while this copy is
    // still centred.
    m_lastParagraph = state().paragraph;
}

std::optional<QColor> Parser::tableColour(int index) const
{
    // Index 0, an index outside the table and an automatic entry all give nullopt, and
    // charFormat() then leaves that colour unset.
    if (index <= 0 || std::size_t(index) >= m_colours.size())
        return std::nullopt;
    return m_colours[std::size_t(index)];
}

QTextCharFormat Parser::charFormat(const CharState &chars) const
{
    QTextCharFormat format;
    format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chars.italic);
    format.setFontUnderline(chars.underline);
    // Dividing by 2.0 keeps half points: 21 gives 10.5.
    format.setFontPointSize(chars.fontHalfPoints / 2.0);
    if (const auto colour = tableColour(chars.colour))
        format.setForeground(*colour);
    if (const auto colour = tableColour(chars.highlight))
        format.setBackground(*colour);
    return format;
}

QTextBlockFormat Parser::blockFormat(const ParagraphState &p) const
{
    // Indents and spacing are in twips; the document measures in pixels.
    // Absurd values are kept within a page's width.
    auto px = [](int twips) { return qreal(documentTwipsToPixels(std::clamp(twips, -20000, 20000))); };
    QTextBlockFormat format;
    format.setAlignment(p.alignment);
    format.setLeftMargin(std::max<qreal>(px(p.leftIndent), 0));
    format.setRightMargin(std::max<qreal>(px(p.rightIndent), 0));
    format.setTextIndent(px(p.firstLineIndent));
    format.setTopMargin(std::max<qreal>(px(p.spaceBefore), 0));
    format.setBottomMargin(std::max<qreal>(px(p.spaceAfter), 0));

    // The file measures tab stops from the page's left edge; the layout
    // measures them from where the paragraph's first line starts. A hanging
    // first line (bullets, numbers) also stops at the left indent, as every
    // word processor does.
    QList<QTextOption::Tab> tabs;
    const qreal firstLineStart = px(p.leftIndent) + px(p.firstLineIndent);
    if (p.firstLineIndent < 0 && p.leftIndent > 0)
        tabs << QTextOption::Tab(px(p.leftIndent) - firstLineStart, QTextOption::LeftTab);
    for (int stop : p.tabStops) {
        const qreal position = px(stop) - firstLineStart;
        if (position > 0)
            tabs << QTextOption::Tab(position, QTextOption::LeftTab);
    }
    std::sort(tabs.begin(), tabs.end(), [](const QTextOption::Tab &a, const QTextOption::Tab &b) {
        return a.position < b.position;
    });
    format.setTabPositions(tabs);
    return format;
}

void Parser::flushText()
{
    if (m_text.isEmpty())
        return;
    m_cursor.insertText(m_text, charFormat(m_textChars));
    m_text.clear();
}

void Parser::endParagraph()
{
    if (state().destination != Destination::Text)
        return;
    // The buffered text belongs to the paragraph being closed, so it must go in before
    // insertBlock() moves the cursor to the next one.
    flushText();
    // The paragraph mark carries the paragraph's properties.
    m_cursor.setBlockFormat(blockFormat(state().paragraph));
    // The new block's format is provisional: its own paragraph mark, or the end of run(), sets it
    // again.
    m_cursor.insertBlock(blockFormat(state().paragraph), charFormat(state().chars));
    m_lastParagraph = state().paragraph;
}

} // namespace

bool RtfReader::read(const QByteArray &rtf, QTextDocument *document)
{
    // A null document gives false before any input is read.
    if (!document)
        return false;
    document->clear();
    Parser parser(rtf, document);
    return parser.run();
}
