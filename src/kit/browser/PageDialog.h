#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;

// What a web page's alert(), confirm() or prompt() asks the user.
struct PageDialogRequest {
    enum Kind { Alert, Confirm, Prompt };
    Kind kind = Alert;
    QString title;       // "The page at <host> says"
    QString message;     // shown as plain text, never as markup
    QString defaultText; // prompt only
    bool offerToStop = false;
};

struct PageDialogAnswer {
    bool accepted = false;
    QString text;             // prompt only
    bool stopDialogs = false; // the user took the offer to stop them
};

// Tests answer page dialogs with a handler instead of a window.
using PageDialogHandler = std::function<PageDialogAnswer(const PageDialogRequest &)>;
void setPageDialogHandler(PageDialogHandler handler);
const PageDialogHandler &pageDialogHandler();

// The box of one page dialog. It is not modal: whoever shows it blocks only
// the browser the page belongs to, and the rest of the program goes on.
class PageDialog : public QDialog
{
    Q_OBJECT
public:
    PageDialog(const PageDialogRequest &request, QWidget *parent);

    PageDialogAnswer answer() const;

    // "Stop further dialogs from this page", shown when offered.
    QCheckBox *stopBox() const { return m_stop; }

private:
    QLineEdit *m_text = nullptr;
    QCheckBox *m_stop = nullptr;
};
