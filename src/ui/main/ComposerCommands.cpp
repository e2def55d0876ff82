#include "ui/main/ComposerCommands.h"

#include "app/PausedSettingsWriter.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "formatting/Composer.h"
#include "formatting/LinkConversion.h"
#include "formatting/TemplateTable.h"
#include "kit/widgets/Clipboard.h"
#include "kit/widgets/MessageBox.h"
#include "messages/MessageRecord.h"
#include "ui/main/CommandStrip.h"
#include "ui/main/MessageEditor.h"
#include "ui/main/StatusBar1.h"

#include <QTimer>

ComposerCommands::ComposerCommands(CommandStrip *strip, MessageEditor *editor, StatusBar1 *bar, QWidget *window)
    : QObject(window)
    , m_strip(strip)
    , m_editor(editor)
    , m_bar(bar)
    , m_window(window)
    , m_settingsSaveReporter([bar](const QString &text) { bar->setPanelText(StatusPanel::Status, text); })
{
    // The subject and the draft are remembered after every change, whatever
    // its cause, once typing pauses: writing the settings file on each key
    // took longer than the key itself with a large draft in the file. After
    // the pause a killed process loses neither.
    using namespace SettingsKeys;
    m_draftWriter = new PausedSettingsWriter(std::chrono::milliseconds(500), this);
    m_draftWriter->track(dataSection, lastSubject, [editor] { return editor->subject(); });
    m_draftWriter->track(dataSection, lastMessage, [editor] { return editor->messageBody(); });
    connect(editor, &MessageEditor::subjectChanged, m_draftWriter, [this] { m_draftWriter->changed(lastSubject); });
    connect(editor, &MessageEditor::bodyChanged, m_draftWriter, [this] { m_draftWriter->changed(lastMessage); });

    // The length as sent follows the text and the format a moment after the
    // last change: converting a long message on every keystroke would slow
    // typing down.
    m_lengthUpdate = new QTimer(this);
    m_lengthUpdate->setSingleShot(true);
    m_lengthUpdate->setInterval(150);
    connect(m_lengthUpdate, &QTimer::timeout, this, &ComposerCommands::showLength);
    const auto later = [this] { m_lengthUpdate->start(); };
    connect(editor, &MessageEditor::bodyChanged, m_lengthUpdate, later);
    connect(editor, &MessageEditor::subjectChanged, m_lengthUpdate, later);
    connect(strip, &CommandStrip::formatChanged, m_lengthUpdate, later);

    // What the Status panel said a command did ("MESSAGE SAVED", "Message copied …")
    // is about the message as it was: a change to it takes the text away.
    const auto changed = [this] {
        if (!m_doneText.isEmpty() && m_bar->panelText(StatusPanel::Status) == m_doneText)
            m_bar->setPanelText(StatusPanel::Status, QString());
        m_doneText.clear();
    };
    connect(editor, &MessageEditor::subjectChanged, this, changed);
    connect(editor, &MessageEditor::bodyChanged, this, changed);
    connect(editor, &MessageEditor::newMessageUndoGone, bar, &StatusBar1::withdrawUndo);
    connect(editor, &MessageEditor::newMessageBroughtBack, this,
            [this] { sayDone(QStringLiteral("Message brought back")); });
    connect(bar, &StatusBar1::undoRequested, editor, &MessageEditor::undoNewMessage);
}

QString ComposerCommands::convertedOutgoingText(const QString &body, QList<LinkSpan> *links) const
{
    return convertMessage(outgoingText(body), m_strip->format(), templateTable(),
                          linkSchemesSetting(), links);
}

void ComposerCommands::previewMessage()
{
    showMessageBox(m_window, convertedOutgoingText(m_editor->messageBody()), QStringLiteral("message preview"));
}

void ComposerCommands::copyMessage()
{
    copyToClipboard(convertedOutgoingText(m_editor->messageBody()));
    sayDone(QStringLiteral("Message copied to the clipboard"));
}

void ComposerCommands::sayDone(const QString &text)
{
    m_bar->setPanelText(StatusPanel::Status, text);
    m_doneText = text;
}

void ComposerCommands::sayStatus(StatusPanel panel, const QString &text)
{
    if (panel == StatusPanel::Status)
        sayDone(text);
    else
        m_bar->setPanelText(panel, text);
}

void ComposerCommands::showSavedMessage(const DecodedMessageRecord &record)
{
    m_editor->setMessageBody(record.bodyCrLf);
    if (record.hasSubject)
        m_editor->setSubject(record.subject);
    sayDone(QStringLiteral("Saved message loaded"));
}

void ComposerCommands::newMessage()
{
    // Nothing to undo when both were empty already.
    if (!m_editor->newMessage())
        return;
    m_bar->offerUndo(QStringLiteral("Message emptied; Ctrl+Z undoes"));
    m_doneText = m_bar->panelText(StatusPanel::Status);
}

void ComposerCommands::updateLengthSoon()
{
    m_lengthUpdate->start();
}

void ComposerCommands::showLength()
{
    m_editor->showLength(characterCount(convertedOutgoingText(m_editor->messageBody())));
}

void ComposerCommands::reportSettingsSave(const QString &error)
{
    m_settingsSaveReporter.saveEnded(
        m_window, error,
        {QStringLiteral("Your settings could not be saved.\r\n\r\n") + error
             + QStringLiteral("\r\n\r\nThe templates, the subject, the message and the chosen "
                              "format are kept only until Quorvant ends."),
         QStringLiteral("Settings not saved"), QStringLiteral("Settings saved")});
}

void ComposerCommands::restoreDraft()
{
    using namespace SettingsKeys;
    m_editor->setSubject(readSetting(dataSection, lastSubject, firstUseSubject()));
    m_editor->setMessageBody(restoredMessageBody(readSetting(dataSection, lastMessage, QString())));
    // The body came from the store (or is the first-use text, which is not
    // kept until the window closes): nothing to write back. The subject is
    // written when it differs from what the store holds (on a first start).
    m_draftWriter->markWritten(lastMessage);
    m_strip->restoreFormat(readSetting(dataSection, lastConvert, QStringLiteral("0")));
}

void ComposerCommands::saveDraft()
{
    using namespace SettingsKeys;
    m_draftWriter->flush({{dataSection, lastMessage, m_editor->messageBody()},
                          {dataSection, lastConvert, QString::number(m_strip->selectorListIndex())}});
}
