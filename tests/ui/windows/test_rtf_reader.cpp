/*
 * Feeds RTF byte strings to RtfReader::read() and checks the QTextDocument it fills: the text, the
 * character formats, the paragraph formats and the time taken. The table-driven tests take bytes
 * and expected results from their _data functions. visibleText() turns the document into a plain
 * string with visible breaks, and formatOf() finds the format of a piece of text. The result of
 * read() says whether the input was well formed; damaged input gives false but still fills the
 * document with what could be read.
 */
#include <QApplication>

#include "TestMain.h"
#include "ui/windows/RtfReader.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>

// The document's text with paragraphs as "\n" and line breaks as "[line]".
static QString visibleText(const QTextDocument &document)
{
    // toPlainText() would turn no-break spaces into ordinary ones and hide what "\\~" produced.
    // The raw text keeps them, along with the separator characters replaced below.
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1String("[line]"));
    return text;
}

// The format of the first fragment containing the text, or an invalid one.
static QTextCharFormat formatOf(const QTextDocument &document, const QString &text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A fragment is a run of text in one format. The first match wins, so the searched
            // text should not occur earlier in the sample.
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
        }
    }
    return {};
}

class TestRtfReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
    void formatting_data();
    void formatting();
    void paragraphs();
    void damagedInputStaysFast_data();
    void damagedInputStaysFast();
};

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // Written in the notation of visibleText().
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("wellFormed");

    // Structure and special characters.
    QTest::newRow("paragraph") << QByteArray("{\\rtf1 Hello world\\par}") << QStringLiteral("Hello world\n") << true;
    QTest::newRow("line and tab") << QByteArray("{\\rtf1 a\\line b\\tab c}") << QStringLiteral("a[line]b\tc") << true;
    QTest::newRow("raw tab") << QByteArray("{\\rtf1 a\tb}") << QStringLiteral("a\tb") << true;
    QTest::newRow("raw line ends ignored") << QByteArray("{\\rtf1 a\r\nb\nc}") << QStringLiteral("abc") << true;
    QTest::newRow("backslash newline is a paragraph") << QByteArray("{\\rtf1 a\\\nb}") << QStringLiteral("a\nb") << true;
    QTest::newRow("escaped specials") << QByteArray("{\\rtf1 \\\\ \\{ \\}}") << QStringLiteral("\\ { }") << true;
    // The first space ends the control word and is swallowed; the second is text. Other samples
    // double the space for the same reason.
    QTest::newRow("space after word is its delimiter") << QByteArray("{\\rtf1\\b  two}") << QStringLiteral(" two") << true;
    QTest::newRow("named characters")
        << QByteArray("{\\rtf1 a\\emdash b\\endash c\\bullet d\\lquote e\\rquote f\\ldblquote g\\rdblquote\\~h}")
        << QString::fromUtf8("a\u2014b\u2013c\u2022d\u2018e\u2019f\u201cg\u201d\u00a0h") << true;
    // An unknown word disappears with its number and its delimiting space, and the optional hyphen
    // "\\-" adds no character.
    QTest::newRow("unknown words ignored") << QByteArray("{\\rtf1\\foo12 x\\bar y\\-z}") << QStringLiteral("xyz") << true;

    // Characters by code.
    QTest::newRow("windows-1252 bytes") << QByteArray("{\\rtf1 caf\\'e9 \\'80 \\'93q\\'94 \\'9F}")
                                        << QString::fromUtf8("caf\u00e9 \u20ac \u201cq\u201d \u0178") << true;
    QTest::newRow("upper-case hex") << QByteArray("{\\rtf1 \\'E9}") << QString::fromUtf8("\u00e9") << true;
    QTest::newRow("raw 8-bit byte") << QByteArray("{\\rtf1 \x80}") << QString::fromUtf8("\u20ac") << true;
    QTest::newRow("unicode skips one fallback") << QByteArray("{\\rtf1 \\u8364? euro}") << QString::fromUtf8("\u20ac euro") << true;
    // An escaped byte counts as one character of fallback, although it takes four bytes in the
    // file.
    QTest::newRow("fallback given as hex") << QByteArray("{\\rtf1 \\u233\\'e9 t}") << QString::fromUtf8("\u00e9 t") << true;
    QTest::newRow("uc2 skips two") << QByteArray("{\\rtf1\\uc2 \\u955 xy z}") << QString::fromUtf8("\u03bb z") << true;
    QTest::newRow("uc0 skips none") << QByteArray("{\\rtf1\\uc0 \\u955 x}") << QString::fromUtf8("\u03bbx") << true;
    // The inner group skips two characters, "ab". Closing it brings back the outer count of one,
    // so "c" is skipped and "d" is shown.
    QTest::newRow("uc ends with its group") << QByteArray("{\\rtf1 {\\uc2 \\u955 ab}\\u955 cd}")
                                            << QString::fromUtf8("\u03bb\u03bbd") << true;
    // Three characters are still to be skipped when the brace comes, and the skipping ends there,
    // so "x" is text.
    QTest::newRow("brace ends the fallback") << QByteArray("{\\rtf1\\uc3 \\u955{x}}") << QString::fromUtf8("\u03bbx") << true;
    // The number is a signed 16-bit value: -10179 + 65536 is D83D and -8704 + 65536 is DE00, the
    // two halves of U+1F600. The "?" between them must be skipped without parting the pair.
    QTest::newRow("negative unicode, surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}")
                                                     << QString::fromUtf8("\U0001F600") << true;

    // Destinations that are not shown.
    QTest::newRow("unknown destinations skipped")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\*\\generator Pad 1;}{\\info{\\title T}{\\author A}}"
                      "{\\stylesheet{\\s0 Normal;}}{\\pict\\wmetafile8 0102ff}{\\*\\anything {nested} zz}Body}")
        << QStringLiteral("Body") << true;
    QTest::newRow("field shows its result") << QByteArray("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}")
                                            << QStringLiteral("link") << true;
    // The space ends the word, and the next three bytes, "{}}", are data. Counted as braces they
    // would close the document before "b".
    QTest::newRow("binary data never parsed") << QByteArray("{\\rtf1 a\\bin3 {}}b}") << QStringLiteral("ab") << true;
    QTest::newRow("colour table is not text")
        << QByteArray("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}x}") << QStringLiteral("x") << true;

    // Damaged files show what could be read.
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 {\\b bold text") << QStringLiteral("bold text") << false;
    // Text after the outermost group has closed is still shown, but the result reports the damage.
    QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 a}} b}") << QStringLiteral("a b") << false;
    QTest::newRow("cut after backslash") << QByteArray("{\\rtf1 abc\\") << QStringLiteral("abc") << false;
    QTest::newRow("cut in hex") << QByteArray("{\\rtf1 x\\'e") << QStringLiteral("x") << false;
    // The input ends inside the number, so more digits could have followed, and no character is
    // made from the 12 read so far.
    QTest::newRow("cut in unicode") << QByteArray("{\\rtf1 x\\u12") << QStringLiteral("x") << false;
    // The count of 999 reaches beyond the two bytes that are left. They are dropped as data, and
    // none of them shows up as text.
    QTest::newRow("cut in binary") << QByteArray("{\\rtf1 x\\bin999 ab") << QStringLiteral("x") << false;
    // Only the escape itself is dropped; the two characters after it stay as text, and the file
    // still counts as well formed.
    QTest::newRow("bad hex digits") << QByteArray("{\\rtf1 \\'zz}") << QStringLiteral("zz") << true;
    // The unicode number is out of range and gives U+FFFD, with "d" as its fallback. The font size
    // and the colour number leave the text as it is.
    QTest::newRow("huge numbers") << QByteArray("{\\rtf1\\fs99999999999999999999 big\\cf99999999999 c\\u99999999999 d"
                                                "\\uc99999999 \\u65 xy\\bin-99999999999 q}")
                                  << QString::fromUtf8("bigc\ufffdA") << true; // uc is kept at 16: "xy" and "q" are fallbacks
    QTest::newRow("plain text") << QByteArray("just words") << QStringLiteral("just words") << false;
    QTest::newRow("empty") << QByteArray() << QString() << false;
    QTest::newRow("no rtf word") << QByteArray("{x}") << QStringLiteral("x") << false;
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QFETCH(bool, wellFormed);

    QTextDocument document;
    // Shows that read() replaces what the document held, also for the "empty" row, where nothing
    // new comes in.
    document.setPlainText(QStringLiteral("old content"));
    QCOMPARE(RtfReader::read(rtf, &document), wellFormed);
    QCOMPARE(visibleText(document), expected);
}

void TestRtfReader::formatting_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    // RTF gives sizes in half points, so 21 is 10.5 points and an integer column would not do.
    // Without "\\fs" the size is 12.
    QTest::addColumn<double>("points");
    QTest::addColumn<QColor>("colour"); // invalid: no colour of its own

    // The part before the first ";" is empty and stands for the automatic colour, number 0. That
    // makes red number 1 and blue number 2.
    const QByteArray table("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}");
    QTest::newRow("default") << QByteArray("{\\rtf1 x}") << "x" << false << false << false << 12.0 << QColor();
    QTest::newRow("bold") << QByteArray("{\\rtf1 n \\b bold\\b0  n}") << "bold" << true << false << false << 12.0 << QColor();
    QTest::newRow("bold off") << QByteArray("{\\rtf1 \\b b\\b0  off}") << "off" << false << false << false << 12.0 << QColor();
    QTest::newRow("italic in a group") << QByteArray("{\\rtf1 {\\i it} n}") << "it" << false << true << false << 12.0 << QColor();
    QTest::newRow("group restores") << QByteArray("{\\rtf1 {\\b\\i in} out}") << "out" << false << false << false << 12.0 << QColor();
    QTest::newRow("underline") << QByteArray("{\\rtf1 \\ul u\\ulnone  n}") << "u" << false << false << true << 12.0 << QColor();
    QTest::newRow("ulnone") << QByteArray("{\\rtf1 \\ul u\\ulnone  none}") << "none" << false << false << false << 12.0 << QColor();
    QTest::newRow("ul0") << QByteArray("{\\rtf1 \\ul u\\ul0  zero}") << "zero" << false << false << false << 12.0 << QColor();
    QTest::newRow("font size") << QByteArray("{\\rtf1 \\fs36 big}") << "big" << false << false << false << 18.0 << QColor();
    QTest::newRow("odd half points") << QByteArray("{\\rtf1 \\fs21 half}") << "half" << false << false << false << 10.5 << QColor();
    // The size is capped, not dropped, so the text gets the largest size the reader allows.
    QTest::newRow("huge size kept sane") << QByteArray("{\\rtf1 \\fs99999999999 huge}") << "huge" << false << false << false
                                         << RtfReader::maxFontHalfPoints / 2.0 << QColor();
    // Zero would be no usable size, so the one in force, 12 points, stays.
    QTest::newRow("zero size ignored") << QByteArray("{\\rtf1 \\fs0 z}") << "z" << false << false << false << 12.0 << QColor();
    QTest::newRow("plain resets") << QByteArray("{\\rtf1 \\b\\i\\ul\\fs40 all\\plain  none}") << "none" << false << false
                                  << false << 12.0 << QColor();
    QTest::newRow("colour") << QByteArray("{\\rtf1" + table + "\\cf2 blue}") << "blue" << false << false << false << 12.0
                            << QColor(0, 0, 255);
    QTest::newRow("cf0 is automatic") << QByteArray("{\\rtf1" + table + "\\cf1 r\\cf0  auto}") << "auto" << false << false
                                      << false << 12.0 << QColor();
    // Numbers 0 to 2 exist here. A 9, a negative number or any number without a table sets no
    // colour and must not read outside the table.
    QTest::newRow("colour beyond the table") << QByteArray("{\\rtf1" + table + "\\cf9 far}") << "far" << false << false
                                             << false << 12.0 << QColor();
    QTest::newRow("negative colour") << QByteArray("{\\rtf1" + table + "\\cf-1 neg}") << "neg" << false << false << false
                                     << 12.0 << QColor();
    QTest::newRow("colour without table") << QByteArray("{\\rtf1 \\cf1 none}") << "none" << false << false << false
                                          << 12.0 << QColor();
    QTest::newRow("everything") << QByteArray("{\\rtf1" + table + "\\b\\i\\ul\\fs28\\cf1 all}") << "all" << true << true
                                << true << 14.0 << QColor(255, 0, 0);
}

void TestRtfReader::formatting()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, fragment);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(double, points);
    QFETCH(QColor, colour);

    QTextDocument document;
    RtfReader::read(rtf, &document);
    const QTextCharFormat format = formatOf(document, fragment);
    QVERIFY2(format.isValid(), qPrintable(visibleText(document)));
    QCOMPARE(format.fontWeight() == QFont::Bold, bold);
    QCOMPARE(format.fontItalic(), italic);
    QCOMPARE(format.fontUnderline(), underline);
    QCOMPARE(format.fontPointSize(), points);
    // Without a colour of its own the text has no foreground brush at all, and it then follows the
    // palette of the widget. A stored black would look alike on a light background but fail here.
    if (colour.isValid())
        QCOMPARE(format.foreground().color(), colour);
    else
        QCOMPARE(format.foreground().style(), Qt::NoBrush);
}

void TestRtfReader::paragraphs()
{
    QTextDocument document;
    // RTF measures in twips, 1440 to the inch; at 96 pixels to the inch, 15 twips make one pixel.
    // So 240 is 16, 720 is 48 and -360 is -24, the values checked below.
    const QByteArray rtf("{\\rtf1{\\colortbl;\\red255\\green255\\blue0;}"
                         "\\qc\\sb240 Title\\par\\pard\\li720\\fi-360\\tx2880 item\\par\\pard\\qr\\highlight1 last}");
    QVERIFY(RtfReader::read(rtf, &document));
    QCOMPARE(visibleText(document), QStringLiteral("Title\nitem\nlast"));

    const QTextBlock title = document.begin();
    QCOMPARE(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(title.blockFormat().topMargin(), 16.0);
    const QTextBlock item = title.next();
    // "\\pard" resets the paragraph format, so the title's centring does not carry over.
    QCOMPARE(item.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(item.blockFormat().leftMargin(), 48.0);
    QCOMPARE(item.blockFormat().textIndent(), -24.0);
    // Tab stops: the hanging indent's, then \tx2880 (192 px from the page
    // edge), both counted from where the first line starts (24 px).
    const QList<QTextOption::Tab> tabs = item.blockFormat().tabPositions();
    QCOMPARE(tabs.size(), 2);
    QCOMPARE(tabs.at(0).position, 24.0);
    QCOMPARE(tabs.at(1).position, 168.0);
    // Tab stops belong to the paragraph in which they were set and do not reach back to an earlier
    // one.
    QVERIFY(title.blockFormat().tabPositions().isEmpty());
    // The last paragraph has no mark: it keeps what was in force for its text.
    const QTextBlock last = item.next();
    QCOMPARE(last.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The 48 pixels of the paragraph before are gone, again through "\\pard".
    QCOMPARE(last.blockFormat().leftMargin(), 0.0);
    // The highlight uses the numbers of the colour table, so 1 is the yellow entry after the empty
    // one.
    QCOMPARE(formatOf(document, QStringLiteral("last")).background().color(), QColor(255, 255, 0));
}

void TestRtfReader::damagedInputStaysFast_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // Large enough to tell linear from quadratic work: n steps are done at once, while n times n
    // would be 40 thousand million.
    const int n = 200000;
    // One level for each brace: a reader that called itself for every group could run out of stack
    // here.
    QTest::newRow("deep nesting, closed") << (QByteArray("{\\rtf1 ") + QByteArray(n, '{') + "deep" + QByteArray(n, '}') + " end}")
                                          << QStringLiteral("deep end");
    QTest::newRow("deep nesting, never closed") << (QByteArray("{\\rtf1 a") + QByteArray(n, '{') + "b")
                                                << QStringLiteral("ab");
    // With no group left to close, the surplus braces must not take the depth below its lowest
    // level, and "b" is still shown.
    QTest::newRow("only closing braces") << (QByteArray("{\\rtf1 a") + QByteArray(n, '}') + "b") << QStringLiteral("ab");
    QTest::newRow("endless digits") << (QByteArray("{\\rtf1 \\fs") + QByteArray(n, '9') + " x}") << QStringLiteral("x");
    QTest::newRow("endless word") << (QByteArray("{\\rtf1 \\") + QByteArray(n, 'q') + " x}") << QStringLiteral("x");
    // The piece is five bytes long, so n / 5 repeats make 200000 bytes and 40000 letters, each
    // with its "?" skipped.
    QTest::newRow("many unicode skips") << (QByteArray("{\\rtf1 ") + QByteArray("\\u65?").repeated(n / 5) + "}")
                                        << QString(n / 5, QLatin1Char('A'));
    // Colour 100000 lies within the table, but its entry is empty. The row is about building so
    // large a table and looking one number up.
    QTest::newRow("big colour table") << (QByteArray("{\\rtf1{\\colortbl") + QByteArray(n, ';') + "}\\cf100000 x}")
                                      << QStringLiteral("x");
}

void TestRtfReader::damagedInputStaysFast()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);

    QTextDocument document;
    QElapsedTimer timer;
    timer.start();
    // The result is not compared, because the rows mix well-formed and damaged input.
    RtfReader::read(rtf, &document);
    QCOMPARE(visibleText(document), expected);
    // Linear work: a fifth of a megabyte is read in well under the limit.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

QUORVANT_TEST_WIDGETS_MAIN(TestRtfReader)
#include "test_rtf_reader.moc"
