#pragma once

#include <QObject>

class ComposerSpelling;
class QLineEdit;
class QWidget;

// Spelling in a one-line box (the subject): unknown words get the red wavy
// underline, drawn by a see-through layer over the box, and the box's context
// menu offers the same entries as the message box's. The whole line is
// checked on every change; the dictionary's answers are kept per word.
class SubjectSpelling : public QObject
{
    Q_OBJECT
public:
    SubjectSpelling(QLineEdit *edit, ComposerSpelling *spelling);

    // Where the underline of each unknown word lies, in the box's
    // coordinates (empty while checking is off).
    QList<QRect> underlineRects() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showContextMenu(const QPoint &pos, const QPoint &globalPos);

    QLineEdit *m_edit;
    ComposerSpelling *m_spelling;
    QWidget *m_layer;
};
