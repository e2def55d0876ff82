#pragma once

#include <QObject>
#include <QTextCharFormat>

class ComposerSpelling;
class QPlainTextEdit;
class QTextBlock;
class QTimer;

// Marks the unknown words of the message box with the desktop's red wavy
// underline, and offers replacements, "Add to Dictionary" and "Ignore" in
// the box's context menu. Only lines on screen (and a few around them) are
// checked, when they change or come into view: a keystroke checks the line
// typed in, opening a long draft checks its first screen, and no pass ever
// goes over the whole text. The marks are formats of the lines' layouts, as a
// syntax highlighter sets them: they are no part of the text, its undo
// history or its change signals. While checking is off nothing is watched.
class SpellingHighlighter : public QObject
{
    Q_OBJECT
public:
    SpellingHighlighter(QPlainTextEdit *edit, ComposerSpelling *spelling);

    // The character format of an unknown word.
    static QTextCharFormat misspelledFormat();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followSpelling();
    void contentsChanged(int from, int removed, int added);
    // Checks the lines in view that changed, or came into view, since they
    // were last checked in this state of the spelling.
    void checkVisibleBlocks();
    void checkBlocks(int firstNumber, int lastNumber);
    void checkBlock(const QTextBlock &block);
    void clearAllMarks();
    void updateVisibleRange();
    void showContextMenu(const QPoint &viewportPos, const QPoint &globalPos);

    QPlainTextEdit *m_edit;
    // The box's viewport, known apart from the box: its events still come
    // while the box is being destroyed, when the box is no longer one.
    QWidget *m_viewport;
    ComposerSpelling *m_spelling;
    QTimer *m_sweep;
    QMetaObject::Connection m_watch;
    QTextCharFormat m_format;
    int m_generation = 1;
    int m_firstVisible = 0;
    int m_lastVisible = 0;
    bool m_marked = false;
};
