/*
 * Puts text into the message box and the subject and checks which words are underlined, what their
 * context menus offer, and which spelling choices last into the next start. Every slot begins with
 * emptied settings, no checker factory of its own and a freshly started program; calling start()
 * again within a slot plays the next run, with settings and word lists kept. Slots that need fixed
 * dictionaries, or none, set a factory first and then start again. Marks in the message box appear
 * through the event loop, so the tests wait for them, while the subject's underlines are read at
 * once.
 */
#include <QApplication>

#include "NamedChild.h"
#include "StartProgram.h"
#include "TestMain.h"
#include "WordListSpellChecker.h"

#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "formatting/ComposerSpelling.h"
#include "formatting/EnchantSpellChecker.h"
#include "kit/widgets/Clipboard.h"
#include "kit/widgets/MessageBox.h"
#include "ui/main/ComposerTextEdit.h"
#include "ui/main/Form1.h"
#include "ui/main/SpellingMenu.h"
#include "ui/main/SubjectSpelling.h"

#include <QAction>
#include <algorithm>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// The words of the message box drawn with the spelling underline.
QStringList underlinedWords(const QPlainTextEdit *edit)
{
    QStringList words;
    // Goes through the blocks from the top, so the words come in the order of the text, and a word
    // marked twice is listed twice.
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        // The marks are extra formats on each block's layout and not part of the document's own
        // character formats, so a text cursor would not report them.
        const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
        for (const QTextLayout::FormatRange &range : ranges) {
            // Other ranges may lie on the layout too; the underline style is what tells a spelling
            // mark from them.
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words << block.text().mid(range.start, range.length);
        }
    }
    return words;
}

// Separators are left out, as they have no caption to compare. The texts come as the actions hold
// them, so a "&" for a shortcut key is still in them.
QStringList captions(const QMenu *menu)
{
    QStringList texts;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

// Needs the exact caption, a "&" included, and returns null when no action has it.
QAction *actionNamed(const QMenu *menu, const QString &text)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Right-clicks the widget at pos and returns the menu that pops up.
QMenu *contextMenuAt(QWidget *target, const QPoint &pos)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    // sendEvent() delivers the event before it returns, so a menu opened by it is already the
    // active popup on the next line. The result is null if nothing popped up.
    QApplication::sendEvent(target, &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The message box's context menu over the first character of word.
QMenu *messageMenuAt(ComposerTextEdit *edit, const QString &word)
{
    // Finds the first occurrence, even inside a longer word or an address, which one of the tests
    // below makes use of.
    const qsizetype at = edit->toPlainText().indexOf(word);
    if (at < 0)
        return nullptr;
    QTextCursor cursor(edit->document());
    // One past the first letter puts the point inside the word and not on its edge: in "a
    // frobnicatory here" the word begins at 2, so the cursor goes to 3, between "f" and "r".
    cursor.setPosition(int(at) + 1);
    // cursorRect() is given in viewport coordinates, so the event has to go to the viewport and
    // not to the edit itself.
    return contextMenuAt(edit->viewport(), edit->cursorRect(cursor).center());
}

// Accepts null, so it can be handed the result of a cast or of a search for a menu that did not
// open.
void closeMenu(QMenu *menu)
{
    if (menu)
        menu->close();
}

QString enchantFolder()
{
    return testRootFolder() + QStringLiteral("/enchant");
}

} // namespace

class TestSpelling : public QObject
{
    Q_OBJECT
private:
    StartedProgram m_window;
    QStringList m_copied;

    void start()
    {
        // The old program is gone before the new one is built. Assigning straight away would have
        // both alive at once, and the new one could read settings before the old one had finished
        // with them.
        m_window.reset();
        m_window = startProgram();
        m_window->show();
        // Only lines in view are checked, so the window has to be on screen before a test can
        // expect marks.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Enchant's personal word lists go to the test's own folder.
        QDir().mkpath(enchantFolder());
        // Set here, ahead of the first program that init() starts, so that every checker made in
        // this run uses the test's folder.
        qputenv("ENCHANT_CONFIG_DIR", QFile::encodeName(enchantFolder()));
        setMessageBoxHandler([](const MessageBoxRequest &) {});
        setClipboardHandler([this](const QString &text) { m_copied << text; });
    }

    void init()
    {
        // Drops a factory left by an earlier slot; without one the program uses the installed
        // dictionaries.
        setSpellCheckerFactory({});
        // Otherwise a language chosen or a switch turned off in one slot would carry over into the
        // next.
        QSettings(settingsFilePath(), QSettings::IniFormat).clear();
        writeSetting(QStringLiteral("scratch"), QStringLiteral("x"), QString());
        m_copied.clear();
        start();
    }

    void cleanup()
    {
        // A slot that failed halfway can leave its menu open; it is closed while the window it
        // belongs to still exists.
        closeMenu(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        m_window.reset();
        setSpellCheckerFactory({});
    }

    // With the installed English dictionary: an unknown word is underlined
    // and its context menu offers the right word, which replaces it.
    void underlinesAndSuggests()
    {
        ComposerTextEdit *box = child<ComposerTextEdit>(*m_window, "txtMessage");
        // Needs an installed dictionary; if there is none, the failure prints the reason the
        // program itself gives.
        QVERIFY2(only<ComposerSpelling>(*m_window)->active(), qPrintable(only<ComposerSpelling>(*m_window)->unavailableReason()));
        box->setFocus();
        // The typed text goes after whatever the box already holds, which is also why the result
        // is checked with contains() below.
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, QStringLiteral("Did you recieve it? "));
        QTRY_COMPARE(underlinedWords(box), QStringList{QStringLiteral("recieve")});

        QMenu *menu = messageMenuAt(box, QStringLiteral("recieve"));
        QVERIFY(menu);
        const QStringList texts = captions(menu);
        // The suggestions have to stand at the top of the menu, so only its first five captions
        // are searched.
        QVERIFY2(texts.mid(0, 5).contains(QStringLiteral("receive")), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(QStringLiteral("Add to Dictionary")));
        QVERIFY(texts.contains(QStringLiteral("Ignore")));
        // The box's own entries stay.
        QVERIFY2(std::any_of(texts.begin(), texts.end(),
                             [](QString text) { return text.remove(u'&').startsWith(u"Select All"); }),
                 qPrintable(texts.join(u'|')));
        // trigger() runs the action without closing the menu as a click would, so the menu is
        // closed separately.
        actionNamed(menu, QStringLiteral("receive"))->trigger();
        closeMenu(menu);
        QVERIFY(m_window->messageBody().contains(QStringLiteral("Did you receive it? ")));
        QTRY_COMPARE(underlinedWords(box), QStringList{});
    }

    // "Add to Dictionary" lasts into the next run (Enchant's personal word
    // list); "Ignore" only for this run.
    void addAndIgnore_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("markedInNextRun");
        // Each row has an invented word of its own. A word once added stays in the personal list,
        // which init() does not empty, so a shared word could be known already in the second row.
        QTest::newRow("add") << QStringLiteral("Add to Dictionary") << QStringLiteral("frobnicatory") << false;
        QTest::newRow("ignore") << QStringLiteral("Ignore") << QStringLiteral("zorbleflax") << true;
    }
    void addAndIgnore()
    {
        QFETCH(QString, entry);
        QFETCH(QString, word);
        QFETCH(bool, markedInNextRun);
        const QString body = QStringLiteral("a ") + word + QStringLiteral(" here");
        // The body is set before the signal spy is made, so this change of the text is not
        // counted.
        m_window->setMessageBody(body);
        // Marks are no change of the text: nothing that follows the text
        // (the draft, the length) hears of them.
        QSignalSpy textChanges(child<ComposerTextEdit>(*m_window, "txtMessage"), &QPlainTextEdit::textChanged);
        QTRY_COMPARE(underlinedWords(child<ComposerTextEdit>(*m_window, "txtMessage")), QStringList{word});
        QMenu *menu = messageMenuAt(child<ComposerTextEdit>(*m_window, "txtMessage"), word);
        QVERIFY(menu);
        actionNamed(menu, entry)->trigger();
        closeMenu(menu);
        QTRY_COMPARE(underlinedWords(child<ComposerTextEdit>(*m_window, "txtMessage")), QStringList{});
        QCOMPARE(textChanges.count(), 0);
        // Marking words and using the menu entry must not leave a step to undo either.
        QVERIFY(!child<ComposerTextEdit>(*m_window, "txtMessage")->document()->isUndoAvailable());

        // Started again without init(), so the settings and the personal word list are those the
        // first run left behind.
        start();
        m_window->setMessageBody(body);
        QTRY_COMPARE(underlinedWords(child<ComposerTextEdit>(*m_window, "txtMessage")), markedInNextRun ? QStringList{word} : QStringList{});
        if (!markedInNextRun) {
            // The personal list is named after the language in use: for en_US it would be
            // en_US.dic.
            QFile list(enchantFolder() + u'/' + only<ComposerSpelling>(*m_window)->language() + QStringLiteral(".dic"));
            QVERIFY(list.open(QIODevice::ReadOnly));
            QVERIFY(list.readAll().contains(word.toUtf8()));
        }
    }

    // Addresses, e-mail addresses, typed markup and numbers are never
    // marked; the misspelled word beside them is.
    void leavesAddressesAndMarkupAlone()
    {
        m_window->setMessageBody(QStringLiteral(
            "see http://example.org/recieve/definately and www.exmaple.org/pth\r\n"
            "[b]bold[/b] [url=http://x.org/pth]link[/url] <i>x</i> <a href='http://x.org/tetx'>y</a>\r\n"
            "write me@exmaple.org on the 2nd at 10am, definately"));
        // Joined into one string, any further marked word would show up in a failure. "definately"
        // stands in the body twice, in the first address and at the very end, and the single hit
        // means that only one of them was marked.
        QTRY_COMPARE(underlinedWords(child<ComposerTextEdit>(*m_window, "txtMessage")).join(u'|'), QStringLiteral("definately"));
        // The line of an address that is clicked on gets no spelling entries.
        QMenu *menu = messageMenuAt(child<ComposerTextEdit>(*m_window, "txtMessage"), QStringLiteral("recieve"));
        // The first "recieve" in the body is the one within the address, so that is where the menu
        // was opened.
        QVERIFY(menu);
        QVERIFY(!captions(menu).contains(QStringLiteral("Add to Dictionary")));
    }

    // "Check Spelling" switches marking off and on, and the next run starts
    // as it was left.
    void switchIsRemembered()
    {
        // The action belongs to the running program and goes away with it; after each start() it
        // has to be fetched anew.
        QAction *check = only<SpellingMenu>(*m_window)->checkSpelling;
        QVERIFY(check->isEnabled());
        QVERIFY(check->isChecked());
        QVERIFY(child<QMenu>(*m_window, "toolsMenu")->actions().contains(check));
        m_window->setMessageBody(QStringLiteral("recieve"));
        QTRY_COMPARE(underlinedWords(child<ComposerTextEdit>(*m_window, "txtMessage")), QStringList{QStringLiteral("recieve")});
        check->trigger();
        // Compared without waiting: the marks must be gone as soon as the switch is off.
        QCOMPARE(underlinedWords(child<ComposerTextEdit>(*m_window, "txtMessage")), QStringList{});
        // The reason entry is for spelling that cannot work, not for spelling the user has
        // switched off.
        QVERIFY(!only<SpellingMenu>(*m_window)->reason->isVisible());
        // With checking off the box's menu is its own.
        QMenu *menu = messageMenuAt(child<ComposerTextEdit>(*m_window, "txtMessage"), QStringLiteral("recieve"));
        QVERIFY(menu);
        QVERIFY(!captions(menu).contains(QStringLiteral("Ignore")));
        closeMenu(menu);

        start();
        QVERIFY(!only<SpellingMenu>(*m_window)->checkSpelling->isChecked());
        m_window->setMessageBody(QStringLiteral("recieve"));
        // An empty list would match at once, before a mark had any chance to appear, so the event
        // loop gets a little time first.
        QTest::qWait(20);
        QCOMPARE(underlinedWords(child<ComposerTextEdit>(*m_window, "txtMessage")), QStringList{});
        only<SpellingMenu>(*m_window)->checkSpelling->trigger();
        QTRY_COMPARE(underlinedWords(child<ComposerTextEdit>(*m_window, "txtMessage")), QStringList{QStringLiteral("recieve")});
        // A further run, since so far only "off" has been shown to last; now "on" has to replace
        // it in the settings.
        start();
        QVERIFY(only<SpellingMenu>(*m_window)->checkSpelling->isChecked());
    }

    // The "Language" submenu lists the dictionaries, ticks the one in use,
    // and the one chosen is used at once and in the next run.
    void languageIsChosenAndRemembered()
    {
        // Two fixed word lists make the result independent of the dictionaries installed. The
        // factory stays set for the whole slot, so the second start() below finds the same two
        // languages.
        setSpellCheckerFactory([] {
            return std::make_unique<WordListSpellChecker>(QMap<QString, QStringList>{
                {QStringLiteral("de_DE"), {QStringLiteral("die"), QStringLiteral("Nachricht")}},
                {QStringLiteral("en_US"), {QStringLiteral("the"), QStringLiteral("message")}},
            });
        });
        start();
        QMenu *languages = only<SpellingMenu>(*m_window)->languageMenu;
        QCOMPARE(languages->actions().size(), 2);
        // Collects all ticked entries and not just the first, so two ticks at once, or none, would
        // fail the comparison.
        const auto ticked = [languages] {
            QStringList tags;
            for (const QAction *action : languages->actions()) {
                if (action->isChecked())
                    tags << action->data().toString();
            }
            return tags;
        };
        // The test's desktop has no German locale.
        QCOMPARE(ticked(), QStringList{QStringLiteral("en_US")});
        // Neither word is in the English list and both are in the German one, so two marks turn
        // into none when the language changes, with the text untouched.
        m_window->setMessageBody(QStringLiteral("die Nachricht"));
        QTRY_COMPARE(underlinedWords(child<ComposerTextEdit>(*m_window, "txtMessage")), (QStringList{QStringLiteral("die"), QStringLiteral("Nachricht")}));
        languages->actions().at(0)->trigger();
        QCOMPARE(ticked(), QStringList{QStringLiteral("de_DE")});
        QTRY_COMPARE(underlinedWords(child<ComposerTextEdit>(*m_window, "txtMessage")), QStringList{});

        start();
        QCOMPARE(only<SpellingMenu>(*m_window)->languageMenu->actions().size(), 2);
        QCOMPARE(only<ComposerSpelling>(*m_window)->language(), QStringLiteral("de_DE"));
    }

    // The subject: the unknown word is underlined in red under its own
    // letters, and its context menu replaces it.
    void subjectIsChecked()
    {
        QLineEdit *subject = child<QLineEdit>(*m_window, "txtSubject");
        subject->setText(QStringLiteral("Did you recieve it"));
        subject->setCursorPosition(0);
        const QList<QRect> rects = only<SubjectSpelling>(*m_window)->underlineRects();
        QCOMPARE(rects.size(), 1);
        // The red pixels drawn lie under the letters of "recieve".
        const QImage image = subject->grab().toImage();
        // The start values lie outside the image on opposite sides, so the first red pixel found
        // sets both, and a right edge still at -1 means that there was none.
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Wide limits also let through a red blended with its background, while black text
                // fails on red and a white background on green and blue.
                if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        }
        // The image is measured in device pixels but the line edit in logical ones: at a ratio of
        // 2, pixel 100 of the image lies at 50 in the widget.
        const qreal ratio = image.devicePixelRatio();
        QVERIFY2(right >= 0, "no red underline drawn");
        const int y = subject->height() / 2;
        // "Did you " is 8 characters long and "recieve" has 7, so the line must run from position
        // 8 to 15. Each end is taken one pixel inwards so as to stay within the drawn line.
        QCOMPARE(subject->cursorPositionAt(QPoint(qRound((left + 1) / ratio), y)), 8);
        QCOMPARE(subject->cursorPositionAt(QPoint(qRound((right - 1) / ratio), y)), 15);

        // The rectangle belongs to the underline; 4 pixels up from its centre the click lands on
        // the letters above it.
        QMenu *menu = contextMenuAt(subject, rects.first().center() - QPoint(0, 4));
        QVERIFY(menu);
        QVERIFY(captions(menu).contains(QStringLiteral("receive")));
        actionNamed(menu, QStringLiteral("receive"))->trigger();
        closeMenu(menu);
        QCOMPARE(subject->text(), QStringLiteral("Did you receive it"));
        QVERIFY(only<SubjectSpelling>(*m_window)->underlineRects().isEmpty());
        // The change was saved like any typing (when it pauses).
        QTRY_COMPARE(readSetting(SettingsKeys::dataSection, SettingsKeys::lastSubject, QString()),
                 QStringLiteral("Did you receive it"));
    }

    // Without a dictionary, or without Enchant, the program starts and
    // composes as before, and the menu says why nothing is checked.
    void worksWithoutSpelling_data()
    {
        QTest::addColumn<bool>("noLibrary");
        QTest::addColumn<QString>("why");
        QTest::newRow("no dictionary") << false << QStringLiteral("no dictionary");
        QTest::newRow("no Enchant") << true << QStringLiteral("libenchant-2-2");
    }
    void worksWithoutSpelling()
    {
        QFETCH(bool, noLibrary);
        QFETCH(QString, why);
        // The return type is spelled out because the two branches return different unique_ptr
        // types, from which a lambda cannot deduce one.
        setSpellCheckerFactory([noLibrary]() -> std::unique_ptr<SpellChecker> {
            // One row names a library that cannot be loaded, the other has a working checker with
            // no language at all; each has to give its own reason in the menu.
            if (noLibrary)
                return std::make_unique<EnchantSpellChecker>(QStringLiteral("quorvant-no-such-library"));
            return std::make_unique<WordListSpellChecker>(QMap<QString, QStringList>{});
        });
        start();
        const SpellingMenu *menu = only<SpellingMenu>(*m_window);
        QVERIFY(!menu->checkSpelling->isEnabled());
        QVERIFY(menu->reason->isVisible());
        QVERIFY2(menu->reason->text().contains(why), qPrintable(menu->reason->text()));
        QVERIFY(!menu->languageMenu->isEnabled());

        // Emptied first, so that the text typed next is all that Copy has to deliver at the end.
        m_window->setMessageBody(QString());
        child<ComposerTextEdit>(*m_window, "txtMessage")->setFocus();
        QTest::keyClicks(child<ComposerTextEdit>(*m_window, "txtMessage"), QStringLiteral("I did recieve it"));
        QTest::keyClicks(child<QLineEdit>(*m_window, "txtSubject"), QStringLiteral(" recieve"));
        // Time for a mark to appear if there were going to be one, as an empty list would match at
        // once.
        QTest::qWait(20);
        QCOMPARE(underlinedWords(child<ComposerTextEdit>(*m_window, "txtMessage")), QStringList{});
        QVERIFY(only<SubjectSpelling>(*m_window)->underlineRects().isEmpty());
        QMenu *boxMenu = messageMenuAt(child<ComposerTextEdit>(*m_window, "txtMessage"), QStringLiteral("recieve"));
        QVERIFY(boxMenu);
        QVERIFY(!captions(boxMenu).contains(QStringLiteral("Add to Dictionary")));
        closeMenu(boxMenu);
        m_window->cmdCopyClick();
        // The misspelled word is copied just as it was typed, with the closing "\r\n\r\n" that
        // Copy adds.
        QCOMPARE(m_copied, QStringList{QStringLiteral("I did recieve it\r\n\r\n")});
    }

    // Only the lines in view are checked: a word far below is marked when
    // it is scrolled into view.
    void checksLinesAsTheyComeIntoView()
    {
        // 3000 correct lines push the one misspelled word far below what the window can show.
        QString body;
        for (int line = 0; line < 3000; ++line)
            body += QStringLiteral("a line of plain words\r\n");
        body += QStringLiteral("the last line is definately here");
        m_window->setMessageBody(body);
        // Gives a check of the whole text time to show itself; the last line must still be
        // unmarked after it.
        QTest::qWait(20);
        QCOMPARE(underlinedWords(child<ComposerTextEdit>(*m_window, "txtMessage")), QStringList{});
        QScrollBar *bar = child<ComposerTextEdit>(*m_window, "txtMessage")->verticalScrollBar();
        // The end of the scroll range brings the last line into view, and that alone has to get
        // its word marked, as the text is not changed.
        bar->setValue(bar->maximum());
        QTRY_COMPARE(underlinedWords(child<ComposerTextEdit>(*m_window, "txtMessage")), QStringList{QStringLiteral("definately")});
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestSpelling)
#include "test_spelling.moc"
