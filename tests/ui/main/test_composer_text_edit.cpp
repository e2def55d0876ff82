/*
 * Exercises the composer's body box alone, without the rest of the program: text set by code,
 * pasted, typed or committed by an input method must come back from body() unchanged but for its
 * line breaks. The last case also counts how often the body is really read out of the document.
 * The cases that use keys first wait for an active window with focus, since key presses and
 * shortcuts depend on it.
 */
#include <QApplication>

#include "TestMain.h"

#include "ui/main/ComposerTextEdit.h"

#include <QClipboard>
#include <QInputMethodEvent>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Qt's own plain-text reading of a document turns a non-breaking space into a space and both
// separators into line feeds, so these three show whether the box keeps its own account of them.
const QString nbsp(QChar(0x00A0));
const QString lineSeparator(QChar(QChar::LineSeparator));
// The hardest of the three: Qt itself uses this character for the break between two blocks, so the
// box has to tell one that was put in from a line break.
const QString paragraphSeparator(QChar(QChar::ParagraphSeparator));

} // namespace

// The composer's body box gives back what was put in, character for
// character, apart from line breaks, which are CR LF.
class TestComposerTextEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setBodyGivesItBack_data()
    {
        QTest::addColumn<QString>("put");
        QTest::addColumn<QString>("expected");
        QTest::newRow("non-breaking space") << u"a"_s + nbsp + u"b"_s << u"a"_s + nbsp + u"b"_s;
        QTest::newRow("line separator") << u"a"_s + lineSeparator + u"b"_s << u"a"_s + lineSeparator + u"b"_s;
        QTest::newRow("paragraph separator") << u"a"_s + paragraphSeparator + u"b"_s
                                             << u"a"_s + paragraphSeparator + u"b"_s;
        // Places separators next to each other, next to a line break and at the very end, where
        // one could be merged with its neighbour or dropped.
        const QString mixed = u"one"_s + nbsp + paragraphSeparator + u"two\r\nthree"_s + lineSeparator
            + paragraphSeparator + u"\r\n"_s + paragraphSeparator;
        QTest::newRow("mixed with line breaks, separators at the end") << mixed << mixed;
        // Each of the three kinds of break gives exactly one CR LF; the last, already CR LF, must
        // not be doubled.
        QTest::newRow("lone LF and CR become CR LF") << u"a\nb\rc\r\n"_s << u"a\r\nb\r\nc\r\n"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void setBodyGivesItBack()
    {
        QFETCH(QString, put);
        QFETCH(QString, expected);
        ComposerTextEdit edit;
        edit.setBody(put);
        QCOMPARE(edit.body(), expected);
    }

    void typedAndPastedTextIsKept()
    {
        ComposerTextEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
        QTRY_VERIFY(edit.hasFocus());

        const QString pasted = u"x"_s + paragraphSeparator + u"y"_s + nbsp + u"z"_s + lineSeparator + u"w"_s;
        // Goes through the application's real clipboard and the paste shortcut, so the way in is
        // the one a user's paste takes.
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.body(), pasted);

        // Typing on after a separator, and a line break of Enter.
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClicks(&edit, u"q"_s);
        // A separator has no key of its own, so it arrives as a commit together with the letter
        // after it.
        QInputMethodEvent commit;
        commit.setCommitString(paragraphSeparator + u"r"_s);
        QApplication::sendEvent(&edit, &commit);
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClicks(&edit, u"s"_s);
        const QString typed = pasted + u"\r\nq"_s + paragraphSeparator + u"r\r\ns"_s;
        QCOMPARE(edit.body(), typed);

        // Copied out of the box as it is.
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
        // The copy must carry the separators and CR LF too, not the form in which the document
        // holds them.
        QCOMPARE(QGuiApplication::clipboard()->text(), typed);

        // A line break typed right after a paragraph separator is a line break.
        edit.setBody(u"a"_s + paragraphSeparator + u"b"_s);
        // From the end, one step to the left puts the cursor between the separator and "b", where
        // Return has to add a break of its own.
        edit.moveCursor(QTextCursor::End);
        QTest::keyClick(&edit, Qt::Key_Left);
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.body(), u"a"_s + paragraphSeparator + u"\r\nb"_s);
        // A single undo takes back the break and leaves the separator, so the two remain distinct
        // in the history as well.
        QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit.body(), u"a"_s + paragraphSeparator + u"b"_s);
    }

    // The body is read out of the document once per change: after any kind
    // of change the next reading is new (never the text before it), and
    // readings without a change in between share it.
    void everyChangeIsReadAgainOnlyOnce()
    {
        ComposerTextEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
        QTRY_VERIFY(edit.hasFocus());
        // The steps all act on the same box, so each expected body is the outcome of every step
        // above it; a new step in the middle changes those that follow.
        const struct {
            const char *change;
            std::function<void()> make;
            QString body;
        } changes[] = {
            {"set", [&] { edit.setBody(u"ab"_s); }, u"ab"_s},
            {"typed at the end", [&] { edit.moveCursor(QTextCursor::End); QTest::keyClicks(&edit, u"c"_s); }, u"abc"_s},
            {"Enter", [&] { QTest::keyClick(&edit, Qt::Key_Return); }, u"abc\r\n"_s},
            {"a separator committed",
             [&] {
                 QInputMethodEvent commit;
                 commit.setCommitString(paragraphSeparator);
                 QApplication::sendEvent(&edit, &commit);
             },
             u"abc\r\n"_s + paragraphSeparator},
            {"Backspace", [&] { QTest::keyClick(&edit, Qt::Key_Backspace); }, u"abc\r\n"_s},
            {"undo", [&] { edit.undo(); }, u"abc\r\n"_s + paragraphSeparator},
            {"redo", [&] { edit.redo(); }, u"abc\r\n"_s},
            {"all cut", [&] { edit.selectAll(); edit.cut(); }, QString()},
        };
        for (const auto &change : changes) {
            change.make();
            // Taken after the change and before the first body(), so readings made during the
            // change itself are not counted. The first call below must read the document and the
            // second share the result: together they add exactly one.
            const int before = edit.bodyReadings();
            QVERIFY2(edit.body() == change.body, change.change);
            QVERIFY2(edit.body() == change.body, change.change);
            QVERIFY2(edit.bodyReadings() == before + 1, change.change);
        }
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestComposerTextEdit)
#include "test_composer_text_edit.moc"
