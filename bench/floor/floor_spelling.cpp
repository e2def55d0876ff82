// Spelling in the message box beside the same box without it: a keystroke in
// a 1 MiB message (typed into a word in the middle of the text, the key's
// events and the repaint of the box included) and opening a 5 MiB draft
// (setting the body, the events that follow and the first repaint), each
// with checking on (Enchant, the installed en_US dictionary) against a box
// with no checking. Alternating runs; one row each. Settings and Enchant's
// word lists go to a temporary folder. Exit status 1 when no dictionary is
// installed or the marks are missing.

#include "FloorTable.h"

#include "formatting/ComposerSpelling.h"
#include "formatting/EnchantSpellChecker.h"
#include "formatting/MessageBodies.h"
#include "ui/main/ComposerTextEdit.h"
#include "ui/main/SpellingHighlighter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

#include <cstdio>
#include <memory>

namespace {

struct Box {
    std::unique_ptr<ComposerTextEdit> edit;
    ComposerSpelling *spelling = nullptr;
};

Box makeBox(bool checking)
{
    Box box;
    box.edit = std::make_unique<ComposerTextEdit>();
    box.edit->resize(240, 115); // the message box at its designed size
    box.spelling = new ComposerSpelling(std::make_unique<EnchantSpellChecker>(), box.edit.get());
    new SpellingHighlighter(box.edit.get(), box.spelling);
    if (checking)
        box.spelling->loadSettings(QStringLiteral("en_US"));
    box.edit->show();
    return box;
}

void settle(Box &box)
{
    QCoreApplication::processEvents();
    box.edit->viewport()->repaint();
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Puts the cursor inside a word in the middle of the text, on screen.
void placeCursorMidText(Box &box)
{
    QTextCursor cursor(box.edit->document());
    cursor.setPosition(box.edit->document()->characterCount() / 2);
    cursor.movePosition(QTextCursor::StartOfWord);
    cursor.movePosition(QTextCursor::Right);
    box.edit->setTextCursor(cursor);
    box.edit->ensureCursorVisible();
    settle(box);
}

double keystroke(Box &box)
{
    return timed([&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
        QApplication::sendEvent(box.edit.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
        QApplication::sendEvent(box.edit.get(), &release);
        settle(box);
    });
}

int marks(const Box &box)
{
    int count = 0;
    for (QTextBlock block = box.edit->document()->begin(); block.isValid(); block = block.next())
        count += int(block.layout()->formats().size());
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
    qputenv("ENCHANT_CONFIG_DIR", QFile::encodeName(folder.path() + QStringLiteral("/enchant")));
    QApplication app(argc, argv);

    Box on = makeBox(true);
    Box off = makeBox(false);
    if (!on.spelling->active()) {
        std::fprintf(stderr, "no spelling: %s\n", qPrintable(on.spelling->unavailableReason()));
        return 1;
    }

    const QString message = MessageBodies::makeBody(MessageBodies::mebi, 2024).text;
    for (Box *box : {&on, &off}) {
        box->edit->setBody(message);
        settle(*box);
        placeCursorMidText(*box);
    }
    FloorTable::Series typedOn;
    FloorTable::Series typedOff;
    keystroke(on);
    keystroke(off);
    FloorTable::alternate(101, [&] { return keystroke(on); }, [&] { return keystroke(off); }, typedOn, typedOff);
    FloorTable::printRow("Keystroke in a 1 MiB message, spelling on | the same box, spelling off", "ms", typedOn,
                         typedOff);
    // The word typed into is no word any more: it must be marked.
    if (marks(on) == 0 || marks(off) != 0) {
        std::fprintf(stderr, "the typed word is not marked\n");
        return 1;
    }

    const QString draft = MessageBodies::makeBody(5 * MessageBodies::mebi, 2025).text;
    const auto open = [&draft](Box &box) {
        return timed([&] {
            box.edit->setBody(draft);
            settle(box);
        });
    };
    FloorTable::Series openedOn;
    FloorTable::Series openedOff;
    FloorTable::alternate(11, [&] { return open(on); }, [&] { return open(off); }, openedOn, openedOff);
    FloorTable::printRow("Opening a 5 MiB draft, spelling on | the same box, spelling off", "ms", openedOn,
                         openedOff);
    return 0;
}
