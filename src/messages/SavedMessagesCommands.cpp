#include "messages/SavedMessagesCommands.h"

#include "messages/SavedMessages.h"
#include "ui/MessageBox.h"

SavedMessagesCommands::SavedMessagesCommands(Controls controls, QObject *parent)
    : QObject(parent)
    , m_controls(std::move(controls))
{
}

SavedMessagesCommands::~SavedMessagesCommands()
{
    unloadForm3();
}

Form3 *SavedMessagesCommands::form3() const
{
    return m_form3.data();
}

bool SavedMessagesCommands::cmdSaveClick()
{
    const QString body = m_controls.composerMessage ? m_controls.composerMessage() : QString();
    const QString subject = m_controls.composerSubject ? m_controls.composerSubject() : QString();
    const QString error = saveMessage(body, subject);
    if (!error.isEmpty()) {
        showMessageBox(m_controls.window, QStringLiteral("The message was not saved: ") + error);
        return false;
    }
    if (m_controls.setStatusText)
        m_controls.setStatusText(1, QStringLiteral("MESSAGE SAVED"));
    return true;
}

void SavedMessagesCommands::cmdLoadClick()
{
    if (!m_form3) {
        auto *form = new Form3({m_controls.setComposerMessage, m_controls.setComposerSubject}, m_controls.window,
                               m_controls.window);
        if (!form->fillMessageList()) {
            delete form;
            return;
        }
        m_form3 = form;
    }
    m_form3->show();
    m_form3->raise();
    m_form3->activateWindow();
}

void SavedMessagesCommands::unloadForm3()
{
    delete m_form3.data();
}
