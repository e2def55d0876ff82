#include "ui/main/ComposerTextEdit.h"

#include "formatting/Composer.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A paragraph separator cannot stand inside a text block (the document
// starts a new block for it, like a line break), so the box shows it as a
// line separator carrying this mark and gives it back as typed.
constexpr int paragraphSeparatorMark = QTextFormat::UserProperty + 1;

constexpr QChar paragraphSeparator(QChar::ParagraphSeparator);
constexpr QChar lineSeparator(QChar::LineSeparator);

bool needsOwnInsertion(QStringView text)
{
    return text.contains(paragraphSeparator) || text.contains(lineSeparator);
}

} // namespace

ComposerTextEdit::ComposerTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // Any change of the text or of a character's format (the separators'
    // mark) is a change of the body.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        m_bodyCurrent = false;
        m_body.clear();
    });
}

QString ComposerTextEdit::body() const
{
    if (!m_bodyCurrent) {
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        m_body = crLfLineBreaks(textBetween(all));
        m_bodyCurrent = true;
        ++m_bodyReadings;
    }
    return m_body;
}

void ComposerTextEdit::setBody(const QString &body)
{
    setPlainText(QString());
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    insertBodyText(cursor, body);
    cursor.endEditBlock();
    document()->clearUndoRedoStacks();
    moveCursor(QTextCursor::Start);
}

QString ComposerTextEdit::textBetween(const QTextCursor &cursor) const
{
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from)
            text += u'\n';
        // Fragments hold the characters as stored, each with its format.
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = qMax(from, fragment.position());
            const int end = qMin(to, fragment.position() + fragment.length());
            if (end <= start)
                continue;
            QString piece = fragment.text().mid(start - fragment.position(), end - start);
            if (fragment.charFormat().boolProperty(paragraphSeparatorMark))
                piece.replace(lineSeparator, paragraphSeparator);
            text += piece;
        }
    }
    return text;
}

void ComposerTextEdit::insertBodyText(QTextCursor &cursor, QStringView body)
{
    const QString text = editorLineBreaks(body);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    QTextCharFormat plain = cursor.charFormat();
    plain.clearProperty(paragraphSeparatorMark);
    QTextCharFormat marked = plain;
    marked.setProperty(paragraphSeparatorMark, true);
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        if (end > start)
            cursor.insertText(text.sliced(start, end - start), plain);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == u'\n') {
            flush(i);
            cursor.insertBlock();
            start = i + 1;
        } else if (ch == paragraphSeparator || ch == lineSeparator) {
            // Inserted with an explicit format, so a separator never takes
            // the mark of the text before it.
            flush(i);
            cursor.insertText(QString(lineSeparator), ch == paragraphSeparator ? marked : plain);
            start = i + 1;
        }
    }
    flush(text.size());
    cursor.setCharFormat(plain);
    cursor.endEditBlock();
}

void ComposerTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText() || isReadOnly()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    insertBodyText(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData *ComposerTextEdit::createMimeDataFromSelection() const
{
    // Copied or dragged out as it is in the body, separators included.
    auto *data = new QMimeData;
    data->setText(crLfLineBreaks(textBetween(textCursor())));
    return data;
}

bool ComposerTextEdit::insertTypedSeparators(const QString &text)
{
    // Typed text with a separator in it is inserted the body's way; other
    // typing takes the box's usual path.
    if (isReadOnly() || !needsOwnInsertion(text))
        return false;
    QTextCursor cursor = textCursor();
    insertBodyText(cursor, text);
    setTextCursor(cursor);
    return true;
}

void ComposerTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (insertTypedSeparators(event->text()))
        event->accept();
    else
        QPlainTextEdit::keyPressEvent(event);
}

void ComposerTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (event->preeditString().isEmpty() && event->replacementLength() == 0
        && insertTypedSeparators(event->commitString()))
        event->accept();
    else
        QPlainTextEdit::inputMethodEvent(event);
}
