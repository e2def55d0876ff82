#pragma once

#include "formatting/LinkConversion.h"
#include "kit/widgets/SaveReporter.h"
#include "kit/widgets/StatusPanel.h"

#include <QObject>
#include <QString>

class CommandStrip;
struct DecodedMessageRecord;
class MessageEditor;
class PausedSettingsWriter;
class QTimer;
class QWidget;
class StatusBar1;

// The composer's own commands and what it keeps: the message converted with
// the selected format (Preview, Copy), New Message and its undo in the status
// bar, what a command did for the message in the Status panel until the
// message changes, the length as sent, and the draft (the subject, the body
// and the format) in the settings.
class ComposerCommands : public QObject
{
    Q_OBJECT
public:
    ComposerCommands(CommandStrip *strip, MessageEditor *editor, StatusBar1 *bar, QWidget *window);

    // The body plus two line breaks, converted with the selected format;
    // links, when given, receives where the conversion wrote its links.
    QString convertedOutgoingText(const QString &body, QList<LinkSpan> *links = nullptr) const;
    void previewMessage();
    void copyMessage();
    void newMessage();
    // Says in the Status panel what a command did for the message; the text
    // goes when the message changes.
    void sayDone(const QString &text);
    // A command's word for a panel; in the Status panel it is what the
    // command did for the message.
    void sayStatus(StatusPanel panel, const QString &text);
    // A saved message chosen in the load dialog, in the boxes.
    void showSavedMessage(const DecodedMessageRecord &record);
    // The length as sent again a moment from now (the templates changed).
    void updateLengthSoon();

    // Start-up: the subject, the body and the format the settings kept.
    void restoreDraft();
    // Shutdown: the subject, the body and the format in one rewrite of the
    // settings.
    void saveDraft();
    PausedSettingsWriter *draftWriter() const { return m_draftWriter; }
    // The end of a write of the settings: the subject is written whenever
    // typing pauses, so a lasting failure is shown once, then in the status
    // bar.
    void reportSettingsSave(const QString &error);

private:
    void showLength();

    CommandStrip *m_strip;
    MessageEditor *m_editor;
    StatusBar1 *m_bar;
    QWidget *m_window;
    PausedSettingsWriter *m_draftWriter = nullptr;
    QTimer *m_lengthUpdate = nullptr;
    QString m_doneText;
    SaveReporter m_settingsSaveReporter;
};
