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

    // The body with CR LF line breaks. Read out of the document once per
    // change: every command that takes the body (preview, copy, the paste
    // and insert commands, the length under the box, the kept draft) shares
    // one reading until the text changes again.
    QString body() const;
    // How many times the body was read out of the document since the box
    // was made (each reading walks the whole text).
    int bodyReadings() const { return m_bodyReadings; }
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

    mutable QString m_body;
    mutable bool m_bodyCurrent = false;
    mutable int m_bodyReadings = 0;
};
