#include "messages/SavedMessagesCommands.h"

#include "messages/SavedMessages.h"
#include "kit/widgets/MessageBox.h"

SavedMessagesCommands::SavedMessagesCommands(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
}

SavedMessagesCommands::~SavedMessagesCommands()
{
    // The dialog's parent is the window, not this object, so it has to be deleted explicitly here.
    unloadForm3();
}

Form3 *SavedMessagesCommands::form3() const
{
    return m_form3.window();
}

bool SavedMessagesCommands::cmdSaveClick(const QString &bodyCrLf, const QString &subject)
{
    const FileResult saved = saveMessage(bodyCrLf, subject);
    if (!saved.ok) {
        showMessageBox(m_window, QStringLiteral("The message was not saved: ") + saved.failure.text());
        return false;
    }
    Q_EMIT statusText(StatusPanel::Status, QStringLiteral("MESSAGE SAVED"));
    return true;
}

void SavedMessagesCommands::cmdLoadClick()
{
    m_form3.bringForward([this]() -> Form3 * {
        auto *form = new Form3(m_window, m_window);
        connect(form, &Form3::messageChosen, this, &SavedMessagesCommands::messageChosen);
        if (!form->fillMessageList()) {
            delete form;
            return nullptr;
        }
        return form;
    });
}

void SavedMessagesCommands::unloadForm3()
{
    m_form3.unload();
}
