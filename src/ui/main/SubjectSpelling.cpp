#include "ui/main/SubjectSpelling.h"

#include "formatting/ComposerSpelling.h"
#include "ui/main/SpellingMenu.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>

namespace {

// Draws the underlines that the box's owner computes.
class UnderlineLayer : public QWidget
{
public:
    UnderlineLayer(QLineEdit *edit, const SubjectSpelling *spelling)
        : QWidget(edit)
        , m_spelling(spelling)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QList<QRect> rects = m_spelling->underlineRects();
        if (rects.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::red, 1));
        // A wave of period 4 along the bottom of each word.
        for (const QRect &rect : rects) {
            QPainterPath wave;
            const qreal y = rect.center().y();
            wave.moveTo(rect.left(), y);
            for (int x = rect.left(); x < rect.right(); x += 2)
                wave.lineTo(x + 2, (x - rect.left()) % 4 == 0 ? y + 1.5 : y - 1.5);
            painter.drawPath(wave);
        }
    }

private:
    const SubjectSpelling *m_spelling;
};

} // namespace

SubjectSpelling::SubjectSpelling(QLineEdit *edit, ComposerSpelling *spelling)
    : QObject(edit)
    , m_edit(edit)
    , m_spelling(spelling)
    , m_layer(new UnderlineLayer(edit, this))
{
    m_layer->setGeometry(edit->rect());
    m_layer->show();
    m_edit->installEventFilter(this);
    const auto redraw = [this] { m_layer->update(); };
    connect(m_edit, &QLineEdit::textChanged, m_layer, redraw);
    // The text scrolls with the cursor when it is wider than the box.
    connect(m_edit, &QLineEdit::cursorPositionChanged, m_layer, redraw);
    connect(m_spelling, &ComposerSpelling::changed, m_layer, redraw);
}

QList<QRect> SubjectSpelling::underlineRects() const
{
    QList<QRect> rects;
    if (!m_spelling->active() || m_edit->echoMode() != QLineEdit::Normal)
        return rects;
    const QString text = m_edit->text();
    const QList<WordSpan> words = m_spelling->misspelledWords(text);
    if (words.isEmpty())
        return rects;
    // The box tells where its cursor is drawn (5 pixels left of the cursor's
    // own line); the words are placed from there with the box's font.
    QTextLayout layout(text, m_edit->font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return rects;
    const QRect cursor = m_edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const qreal origin = cursor.left() + 5 - line.cursorToX(m_edit->cursorPosition());
    const int bottom = cursor.bottom() - 1;
    const QRect visible = m_edit->rect();
    for (const WordSpan &word : words) {
        const int left = qRound(origin + line.cursorToX(int(word.start)));
        const int right = qRound(origin + line.cursorToX(int(word.start + word.length)));
        const QRect rect(QPoint(left, bottom - 2), QPoint(right, bottom + 1));
        if (rect.intersects(visible))
            rects << rect.intersected(visible);
    }
    return rects;
}

bool SubjectSpelling::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::Resize) {
            m_layer->setGeometry(m_edit->rect());
        } else if (event->type() == QEvent::ContextMenu && m_spelling->active()) {
            const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            showContextMenu(menuEvent->pos(), menuEvent->globalPos());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SubjectSpelling::showContextMenu(const QPoint &pos, const QPoint &globalPos)
{
    QMenu *menu = m_edit->createStandardContextMenu();
    const QString text = m_edit->text();
    const QList<WordSpan> words = m_spelling->misspelledWords(text);
    const qsizetype index = spanAt(words, m_edit->cursorPositionAt(pos));
    if (index >= 0) {
        const WordSpan span = words[index];
        const QString word = text.mid(span.start, span.length);
        QPointer<QLineEdit> edit = m_edit;
        addSpellingEntries(menu, m_spelling, word, [edit, span, word](const QString &replacement) {
            // Only when the word is still where the menu found it.
            if (!edit || edit->text().mid(span.start, span.length) != word)
                return;
            edit->setSelection(int(span.start), int(span.length));
            edit->insert(replacement);
        });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}
