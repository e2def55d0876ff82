#pragma once

#include <QWidget>

class QCheckBox;
class QTextEdit;

// "Readme/Help": shows Help.rtf and the "Show at Startup" box. Without a help
// file it never appears, whoever asks it to show. It stays above the other
// windows only while "Keep on Top" is ticked (remembered, off at first).
// Closing it (or Esc) discards it.
class Form8 : public QWidget
{
    Q_OBJECT

public:
    explicit Form8(QWidget *parent = nullptr);
    ~Form8() override;

    // Skins the window, reads Help.rtf, keeps the window on top when
    // "helpOnTop" says so and sets
    // Check1 from "showHelp" (writing the value back). Returns false when
    // there is no help file: the window then stays hidden.
    bool load();
    QString helpFile() const { return m_helpFile; }

    void setVisible(bool visible) override;

protected:
    // Keeps the window's size and place for the next opening.
    void closeEvent(QCloseEvent *event) override;
    // While the window is kept on top: every dialog of the program that
    // opens is kept on top too, so that it comes up above this window.
    bool eventFilter(QObject *watched, QEvent *event) override;

public:

    QTextEdit *rtf1 = nullptr;
    QCheckBox *Check1 = nullptr;
    QCheckBox *chkOnTop = nullptr;

private:
    void check1Click();
    // Above the other windows or not, and the open dialogs above it with it.
    void keepOnTop(bool onTop);

    bool m_hasHelpFile = true;
    QString m_helpFile;
};
