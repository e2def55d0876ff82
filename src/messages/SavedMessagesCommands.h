#pragma once

#include "messages/Form3.h"

#include "kit/widgets/SingleWindow.h"
#include "kit/widgets/StatusPanel.h"

#include <QObject>
#include <QPointer>

class QWidget;

// The main window's "Save" and "Load" commands. The main window keeps one
// of these; the load dialog exists at most once and belongs to it.
class SavedMessagesCommands : public QObject
{
    Q_OBJECT

public:
    // window: the main window, parent of the dialog and of the message boxes.
    explicit SavedMessagesCommands(QWidget *window, QObject *parent = nullptr);
    ~SavedMessagesCommands() override;

    // The load dialog while it is open, otherwise nullptr.
    Form3 *form3() const;

public Q_SLOTS:
    // "Save" (also File > "&Save Message"): appends the composer's message
    // (its body with CR LF line breaks, and its subject) to messages.txt and
    // says "MESSAGE SAVED" in the first status panel. When the file cannot
    // be written a message box says the message was not saved, the status
    // panel is left alone and false is returned.
    bool cmdSaveClick(const QString &bodyCrLf, const QString &subject);
    // "Load" (also File > "&Load Message", View > "&Saved Messages"): opens
    // the dialog, or brings the open one to the front without refilling it.
    void cmdLoadClick();
    // Closes the dialog if it is open (at shutdown).
    void unloadForm3();

Q_SIGNALS:
    // For one of the main window's status bar panels.
    void statusText(StatusPanel panel, const QString &text);
    // The dialog's choice for the composer (see Form3::messageChosen).
    void messageChosen(const DecodedMessageRecord &record);

private:
    QPointer<QWidget> m_window;
    SingleWindow<Form3> m_form3;
};
