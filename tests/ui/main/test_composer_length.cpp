/*
 * Checks the label that shows how long a message will be once it leaves the composer, and how long
 * its subject is. Text goes into the program's window by typing or by setting it, Copy is
 * triggered, and the copied text is caught by a clipboard handler instead of the real clipboard.
 * The label must agree with the length of that copied text, counted in Unicode characters.
 * Settings and caught copies are cleared before each case, so that every window starts alike.
 */
#include <QApplication>

#include "NamedChild.h"
#include "StartProgram.h"
#include "TestMain.h"

#include "app/SettingsStore.h"
#include "kit/widgets/Clipboard.h"
#include "kit/widgets/MessageBox.h"
#include "ui/main/ComposerTextEdit.h"
#include "ui/main/Form1.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

namespace {

// Builds the whole text of the label. A count of 1 takes the singular and 0 the plural: (4, 0)
// gives "Length as sent: 4 characters", then "Subject: 0 characters" on a second line.
QString expectedText(int message, int subject)
{
    const auto characters = [](int count) {
        return count == 1 ? QStringLiteral("1 character") : QStringLiteral("%1 characters").arg(count);
    };
    return QStringLiteral("Length as sent: ") + characters(message) + QStringLiteral("\nSubject: ")
        + characters(subject);
}

// Types text as the keyboard and the input method do: each line committed,
// Return between them.
void typeInto(QWidget *box, const QString &text)
{
    // "a\nb" becomes a commit of "a", Return, and a commit of "b". An empty text still commits one
    // empty string, which changes nothing.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(box, Qt::Key_Return);
        // A commit can carry characters that no single key stands for, such as the accents and the
        // emoji in the rows below.
        QInputMethodEvent commit;
        commit.setCommitString(lines[i]);
        QApplication::sendEvent(box, &commit);
    }
}

} // namespace

// The message's length as it leaves the program, and the subject's, under
// the message box.
class TestComposerLength : public QObject
{
    Q_OBJECT
private:
    QStringList m_copied;

private Q_SLOTS:
    void initTestCase()
    {
        // Swallows message boxes, so that none of them waits for a user during the run.
        setMessageBoxHandler([](const MessageBoxRequest &) {});
        setClipboardHandler([this](const QString &text) { m_copied << text; });
    }

    void init()
    {
        // A window reads its settings as it starts, so they are emptied before the case makes one.
        QSettings(settingsFilePath(), QSettings::IniFormat).clear();
        writeSetting(QStringLiteral("scratch"), QStringLiteral("x"), QString());
        m_copied.clear();
    }

    // The count is of what Copy puts on the clipboard: converted, with CR LF
    // line breaks and the two closing ones, a character beyond 16 bits being
    // one; the subject as typed.
    void countsWhatIsSent_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("subjectLength");
        // An empty message still counts 4, for the two closing line breaks of two characters each.
        QTest::newRow("empty") << "text" << "" << "" << "\r\n\r\n" << 0;
        // Sent, this is 8 characters: "a", CR LF, "b", and the closing four.
        QTest::newRow("typed line breaks go out as CR LF")
            << "text" << "a\nb" << "Hi" << "a\r\nb\r\n\r\n" << 2;
        QTest::newRow("an address converted")
            << "html" << "see http://example.org/a" << "Re: links"
            << "see <a href='http://example.org/a'>http://example.org/a</a>\r\n\r\n" << 9;
        // The message is 6 characters as typed, with the emoji as one, and 10 as sent. The subject
        // gets no closing line breaks: five letters, a space and the emoji make 7.
        QTest::newRow("emoji and accents")
            << "text" << u8"caf\u00e9 \U0001F600" << u8"na\u00efve \U0001F600" << u8"caf\u00e9 \U0001F600\r\n\r\n"
            << 7;
    }
    void countsWhatIsSent()
    {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QString, subject);
        QFETCH(QString, sent);
        QFETCH(int, subjectLength);
        StartedProgram window = startProgram();
        child<QComboBox>(*window, "cmbConvert")->setCurrentText(format);
        // Emptied first, so that the typed text is all the box holds.
        window->setMessageBody(QString());
        child<QPlainTextEdit>(*window, "txtMessage")->setFocus();
        typeInto(child<QPlainTextEdit>(*window, "txtMessage"), typed);
        child<QLineEdit>(*window, "txtSubject")->setText(subject);
        window->cmdCopyClick();
        QCOMPARE(m_copied, QStringList{sent});
        // QString::size() counts 16-bit units and would give 2 for the emoji; converting to UCS-4
        // first gives 1.
        const int sentLength = int(sent.toUcs4().size());
        // Polled, since the label may be brought up to date a moment after the change.
        QTRY_COMPARE(child<QLabel>(*window, "lblLength")->text(), expectedText(sentLength, subjectLength));
    }

    // Another format changes the count; a long message is counted, not
    // refused or cut.
    void followsTheFormatAndRefusesNothing()
    {
        StartedProgram window = startProgram();
        const QString body = QString(70000, u'x') + QStringLiteral(" http://example.org/");
        window->setMessageBody(body);
        child<QComboBox>(*window, "cmbConvert")->setCurrentText(QStringLiteral("text"));
        // The 20 is the space and the 19 characters of the address, the 4 the closing line breaks:
        // 70024 in all. The subject is taken as the window started with it and cleared after this
        // check.
        QTRY_COMPARE(child<QLabel>(*window, "lblLength")->text(), expectedText(70000 + 20 + 4, 0 + int(child<QLineEdit>(*window, "txtSubject")->text().size())));
        child<QLineEdit>(*window, "txtSubject")->clear();
        child<QComboBox>(*window, "cmbConvert")->setCurrentText(QStringLiteral("html"));
        window->cmdCopyClick();
        const QString html = QString(70000, u'x')
            + QStringLiteral(" <a href='http://example.org/'>http://example.org/</a>\r\n\r\n");
        QCOMPARE(m_copied.last(), html);
        // Plain size() will do here, as the text holds nothing beyond 16 bits. The link writes the
        // address twice, which brings the total to 70058.
        QTRY_COMPARE(child<QLabel>(*window, "lblLength")->text(), expectedText(int(html.size()), 0));
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestComposerLength)
#include "test_composer_length.moc"
