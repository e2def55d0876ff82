/*
 * Checks the text and selector rules behind the composer as plain functions, with no window
 * involved. One group converts line breaks between the editor's form and the outgoing form and
 * back. The others decide what a stored message body or selector position turns into at the next
 * start, and which position is worth storing. Those last two meet in selectorListIndex, where each
 * kept position is fed back through restoredSelectorIndex and must survive.
 */
#include "TestMain.h"

#include "formatting/Composer.h"

using namespace Qt::StringLiterals;

class TestComposer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a text and what it becomes in an editor (LF) and when it
    // leaves the program (CR LF).
    void lineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("crLf");
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("plain") << u"abc"_s << u"abc"_s << u"abc"_s;
        QTest::newRow("crlf") << u"a\r\nb"_s << u"a\nb"_s << u"a\r\nb"_s;
        QTest::newRow("lone cr") << u"a\rb"_s << u"a\nb"_s << u"a\r\nb"_s;
        QTest::newRow("lone lf") << u"a\nb"_s << u"a\nb"_s << u"a\r\nb"_s;
        // Only CR followed by LF forms a pair; in the reverse order each character is a break of
        // its own.
        QTest::newRow("lf cr is two breaks") << u"a\n\rb"_s << u"a\n\nb"_s << u"a\r\n\r\nb"_s;
        // The first CR stands alone because the next character is not LF; the second CR pairs with
        // the LF.
        QTest::newRow("cr cr lf is two breaks") << u"a\r\r\nb"_s << u"a\n\nb"_s << u"a\r\n\r\nb"_s;
        QTest::newRow("two crlf at the end") << u"x\r\n\r\n"_s << u"x\n\n"_s << u"x\r\n\r\n"_s;
        // Read from the left this is LF, CR LF, CR: three breaks from four characters.
        QTest::newRow("only breaks") << u"\n\r\n\r"_s << u"\n\n\n"_s << u"\r\n\r\n\r\n"_s;
        QTest::newRow("symbols kept") << u"+^%~(){}[]\t"_s << u"+^%~(){}[]\t"_s << u"+^%~(){}[]\t"_s;
        // Separators and non-breaking spaces are the user's own characters,
        // never line breaks.
        const QString own = u"a"_s + QChar(QChar::LineSeparator) + u"b"_s + QChar(QChar::ParagraphSeparator)
            + QChar(0x00A0) + u"\u00e9\U0001F600"_s;
        QTest::newRow("separators kept") << own << own << own;
        QTest::newRow("separator before a break") << own + u"\r"_s << own + u"\n"_s << own + u"\r\n"_s;
    }
    void lineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, editor);
        QFETCH(QString, crLf);
        QCOMPARE(editorLineBreaks(text), editor);
        QCOMPARE(crLfLineBreaks(text), crLf);
        // A body brought into an editor and taken out again leaves with the
        // same CR LF text, whichever way round.
        QCOMPARE(crLfLineBreaks(editorLineBreaks(text)), crLf);
        // The kind of the original break is lost in both forms, yet they agree: "a\rb" becomes
        // "a\r\nb" and then "a\nb", the same as converting it directly.
        QCOMPARE(editorLineBreaks(crLfLineBreaks(text)), editor);
    }

    void restoredMessageBody_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        const QString firstUse = firstUseMessageText();
        QTest::newRow("never written") << QString() << firstUse;
        // Exactly one space counts as never written. The rows below show that blank text is not
        // trimmed first: two spaces, a tab or a lone line break are kept as the user's text.
        QTest::newRow("one space keeps the first-use text") << u" "_s << firstUse;
        QTest::newRow("two spaces replace it") << u"  "_s << u"  "_s;
        QTest::newRow("a tab replaces it") << u"\t"_s << u"\t"_s;
        QTest::newRow("text replaces it") << u"hi"_s << u"hi"_s;
        QTest::newRow("line breaks kept") << u"a\r\n\r\nb "_s << u"a\r\n\r\nb "_s;
        QTest::newRow("only a line break") << u"\r\n"_s << u"\r\n"_s;
    }
    void restoredMessageBody()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // The :: reaches the free function, which this slot's name hides.
        QCOMPARE(::restoredMessageBody(stored), shown);
    }

    // The selector has four entries ("text", "html", "ubb", "ezboard") in
    // most rows.
    void restoredSelectorIndex_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("shown");
        QTest::newRow("first entry") << u"0"_s << 4 << 0;
        QTest::newRow("valid position") << u"3"_s << 4 << 3;
        // -1 is a valid stored choice meaning no entry, so it is kept and not replaced by the
        // fallback 0.
        QTest::newRow("nothing selected") << u"-1"_s << 4 << -1;
        // Positions run from 0 to entries - 1, so with four entries 3 is kept and 4 falls back to
        // 0.
        QTest::newRow("past the end") << u"4"_s << 4 << 0;
        QTest::newRow("templates cleared since") << u"5"_s << 3 << 0;
        QTest::newRow("a custom template still there") << u"5"_s << 6 << 5;
        QTest::newRow("not a number") << u"html"_s << 4 << 0;
        // The whole text must be a number; a leading digit is not enough, or this row would give
        // 2.
        QTest::newRow("a number and text") << u"2x"_s << 4 << 0;
        QTest::newRow("a fraction") << u"1.5"_s << 4 << 0;
        QTest::newRow("below -1") << u"-2"_s << 4 << 0;
        QTest::newRow("empty") << QString() << 4 << 0;
        // The value does not fit a 32-bit int, so it is treated like text that is no number.
        QTest::newRow("too large for a number") << u"99999999999"_s << 4 << 0;
        QTest::newRow("an empty selector keeps -1") << u"-1"_s << 0 << -1;
        // The fallback is 0 even when there are no entries, so a result of 0 does not prove that
        // an entry exists.
        QTest::newRow("an empty selector has no 0") << u"0"_s << 0 << 0;
    }
    void restoredSelectorIndex()
    {
        QFETCH(QString, stored);
        QFETCH(int, entries);
        QFETCH(int, shown);
        QCOMPARE(::restoredSelectorIndex(stored, entries), shown);
    }

    void selectorListIndex_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("currentEntry");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<int>("kept");
        QTest::newRow("an entry shown") << 2 << u"ubb"_s << u"ubb"_s << 2;
        QTest::newRow("the first entry") << 0 << u"text"_s << u"text"_s << 0;
        QTest::newRow("a text of their own") << 1 << u"html"_s << u"my own"_s << -1;
        // The typed text is compared with the current entry only. "ubb" is entry 2, but with entry
        // 1 current the result is -1, not 2.
        QTest::newRow("another entry's name typed") << 1 << u"html"_s << u"ubb"_s << -1;
        QTest::newRow("letter case differs") << 1 << u"html"_s << u"HTML"_s << -1;
        QTest::newRow("emptied") << 0 << u"text"_s << QString() << -1;
        // Both texts are empty and so equal, and the current -1 is passed through.
        QTest::newRow("nothing selected") << -1 << QString() << QString() << -1;
    }
    // The second check assumes four entries, which fits the rows: their kept values run from -1 to
    // 2. A new row keeping 4 or more would come back as 0 and fail there.
    void selectorListIndex()
    {
        QFETCH(int, current);
        QFETCH(QString, currentEntry);
        QFETCH(QString, shownText);
        QFETCH(int, kept);
        QCOMPARE(::selectorListIndex(current, currentEntry, shownText), kept);
        // What is kept is shown again at the next start.
        QCOMPARE(::restoredSelectorIndex(QString::number(kept), 4), kept);
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestComposer)
#include "test_composer.moc"
