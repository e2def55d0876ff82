#include "ui/main/SpellingHighlighter.h"

#include "formatting/ComposerSpelling.h"
#include "ui/main/SpellingMenu.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

namespace {

// Lines around the screen checked too, so that a line scrolled in by one
// step is already marked.
constexpr int visibleMargin = 3;

// The text revision and the spelling generation a line was checked in.
class CheckedBlock : public QTextBlockUserData
{
public:
    int revision = -1;
    int generation = 0;
};

} // namespace

SpellingHighlighter::SpellingHighlighter(QPlainTextEdit *edit, ComposerSpelling *spelling)
    : QObject(edit)
    , m_edit(edit)
    , m_viewport(edit->viewport())
    , m_spelling(spelling)
    , m_sweep(new QTimer(this))
    , m_format(misspelledFormat())
{
    m_sweep->setSingleShot(true);
    m_sweep->setInterval(0);
    connect(m_sweep, &QTimer::timeout, this, &SpellingHighlighter::checkVisibleBlocks);
    connect(m_edit->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_spelling->active())
            m_sweep->start();
    });
    connect(m_spelling, &ComposerSpelling::changed, this, &SpellingHighlighter::followSpelling);
    m_viewport->installEventFilter(this);
    followSpelling();
}

QTextCharFormat SpellingHighlighter::misspelledFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

void SpellingHighlighter::followSpelling()
{
    ++m_generation;
    if (!m_spelling->active()) {
        disconnect(m_watch);
        m_watch = {};
        clearAllMarks();
        return;
    }
    if (!m_watch)
        m_watch = connect(m_edit->document(), &QTextDocument::contentsChange, this,
                          &SpellingHighlighter::contentsChanged);
    checkVisibleBlocks();
}

void SpellingHighlighter::clearAllMarks()
{
    if (!m_marked)
        return;
    m_marked = false;
    QTextDocument *document = m_edit->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (!block.layout()->formats().isEmpty()) {
            block.layout()->clearFormats();
            document->markContentsDirty(block.position(), block.length());
        }
    }
}

void SpellingHighlighter::contentsChanged(int from, int, int added)
{
    // The lines of the change that are in view are checked before the box is
    // drawn again; any others come into view later, or the sweep finds them.
    QTextDocument *document = m_edit->document();
    const int first = qMax(document->findBlock(from).blockNumber(), m_firstVisible);
    QTextBlock lastBlock = document->findBlock(from + added);
    if (!lastBlock.isValid())
        lastBlock = document->lastBlock();
    checkBlocks(first, qMin(lastBlock.blockNumber(), m_lastVisible));
    m_sweep->start();
}

void SpellingHighlighter::updateVisibleRange()
{
    const QRect view = m_edit->viewport()->rect();
    m_firstVisible = qMax(0, m_edit->cursorForPosition(view.topLeft()).blockNumber() - visibleMargin);
    m_lastVisible = m_edit->cursorForPosition(view.bottomLeft()).blockNumber() + visibleMargin;
}

void SpellingHighlighter::checkVisibleBlocks()
{
    if (!m_spelling->active())
        return;
    updateVisibleRange();
    checkBlocks(m_firstVisible, m_lastVisible);
}

void SpellingHighlighter::checkBlocks(int firstNumber, int lastNumber)
{
    if (firstNumber > lastNumber)
        return;
    for (QTextBlock block = m_edit->document()->findBlockByNumber(firstNumber);
         block.isValid() && block.blockNumber() <= lastNumber; block = block.next())
        checkBlock(block);
}

void SpellingHighlighter::checkBlock(const QTextBlock &block)
{
    auto *checked = static_cast<CheckedBlock *>(block.userData());
    if (checked && checked->revision == block.revision() && checked->generation == m_generation)
        return;
    if (!checked) {
        checked = new CheckedBlock;
        QTextBlock(block).setUserData(checked);
    }
    checked->revision = block.revision();
    checked->generation = m_generation;

    QList<QTextLayout::FormatRange> ranges;
    const QList<WordSpan> words = m_spelling->misspelledWords(block.text());
    for (const WordSpan &word : words)
        ranges.append({int(word.start), int(word.length), m_format});
    QTextLayout *layout = block.layout();
    if (ranges == layout->formats())
        return;
    layout->setFormats(ranges);
    m_marked = m_marked || !ranges.isEmpty();
    // Lays the line out and draws it again; no text changed.
    m_edit->document()->markContentsDirty(block.position(), block.length());
}

bool SpellingHighlighter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && (event->type() == QEvent::Resize || event->type() == QEvent::ContextMenu)) {
        if (event->type() == QEvent::Resize && m_spelling->active()) {
            m_sweep->start();
        } else if (event->type() == QEvent::ContextMenu && m_spelling->active()) {
            const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            showContextMenu(menuEvent->pos(), menuEvent->globalPos());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SpellingHighlighter::showContextMenu(const QPoint &viewportPos, const QPoint &globalPos)
{
    QMenu *menu = m_edit->createStandardContextMenu(viewportPos);
    const QTextCursor at = m_edit->cursorForPosition(viewportPos);
    const QTextBlock block = at.block();
    const QList<WordSpan> words = m_spelling->misspelledWords(block.text());
    const qsizetype index = spanAt(words, at.positionInBlock());
    if (index >= 0) {
        const WordSpan span = words[index];
        const int start = block.position() + int(span.start);
        const int length = int(span.length);
        const QString word = block.text().mid(span.start, span.length);
        QPointer<QPlainTextEdit> edit = m_edit;
        addSpellingEntries(menu, m_spelling, word, [edit, start, length, word](const QString &replacement) {
            if (!edit)
                return;
            QTextCursor cursor(edit->document());
            cursor.setPosition(start);
            cursor.setPosition(start + length, QTextCursor::KeepAnchor);
            // Only when the word is still where the menu found it.
            if (cursor.selectedText() != word)
                return;
            cursor.insertText(replacement);
            edit->setTextCursor(cursor);
        });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}
