#pragma once

#include "messages/Form3.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The main window's "Save" and "Load" commands. The main window keeps one
// of these; the load dialog exists at most once and belongs to it.
class SavedMessagesCommands : public QObject
{
    Q_OBJECT

public:
    struct Controls {
        // The main window: parent of the dialog and of the message boxes.
        QWidget *window = nullptr;
        // The composer: txtMessage's text with CR LF line breaks, txtSubject.
        std::function<QString()> composerMessage;
        std::function<QString()> composerSubject;
        std::function<void(const QString &bodyCrLf)> setComposerMessage;
        std::function<void(const QString &subject)> setComposerSubject;
        // StatusBar1's panels, numbered from 1.
        std::function<void(int panel, const QString &text)> setStatusText;
    };

    explicit SavedMessagesCommands(Controls controls, QObject *parent = nullptr);
    ~SavedMessagesCommands() override;

    // The load dialog while it is open, otherwise nullptr.
    Form3 *form3() const;

public Q_SLOTS:
    // "Save" (also File > "&Save Message"): appends the composer's message to
    // messages.txt and says "MESSAGE SAVED" in the first status panel. When
    // the file cannot be written a message box says the message was not
    // saved, the status panel is left alone and false is returned.
    bool cmdSaveClick();
    // "Load" (also File > "&Load Message", View > "&Saved Messages"): opens
    // the dialog, or brings the open one to the front without refilling it.
    void cmdLoadClick();
    // Closes the dialog if it is open (at shutdown).
    void unloadForm3();

private:
    Controls m_controls;
    QPointer<Form3> m_form3;
};
