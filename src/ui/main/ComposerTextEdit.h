#pragma once

#include <QPlainTextEdit>

class QTextCursor;

// The composer's body box (txtMessage). Its text is the body exactly as the
// user typed or pasted it: non-breaking spaces, line separators (U+2028) and
// paragraph separators (U+2029) are kept, which a plain text box's
// toPlainText() would turn into spaces and line breaks. A line break is
// CR LF; a lone CR or LF put in becomes CR LF.
class ComposerTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ComposerTextEdit(QWidget *parent = nullptr);

    // The body with CR LF line breaks.
    QString body() const;
    // Replaces the body (undo history included).
    void setBody(const QString &body);

protected:
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // Inserts text at the cursor (replacing its selection) the way the body
    // keeps it.
    static void insertBodyText(QTextCursor &cursor, QStringView text);
    bool insertTypedSeparators(const QString &text);
    // The text of the cursor's selection as the body holds it, with LF line
    // breaks.
    QString textBetween(const QTextCursor &cursor) const;
};
