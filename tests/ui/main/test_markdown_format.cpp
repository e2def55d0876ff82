/*
 * Runs message bodies through the main window with the "markdown" format picked and compares what
 * the preview and the clipboard receive with the expected text. Two handlers, installed once
 * before the first row, catch the message box text and the copied text in lists that outlast a
 * single row. Each row starts a program of its own and empties both lists just before Preview and
 * Copy, so it sees only its own output.
 */
#include <QApplication>

#include "NamedChild.h"
#include "StartProgram.h"
#include "TestMain.h"

#include "app/SettingsStore.h"
#include "kit/widgets/Clipboard.h"
#include "kit/widgets/MessageBox.h"
#include "ui/main/Form1.h"

#include <QComboBox>
#include <QSettings>

// The "markdown" format a new user finds in the format list, through the
// window's Preview and Copy.
class TestMarkdownFormat : public QObject
{
    Q_OBJECT
private:
    QStringList m_copied;
    QStringList m_previews;

private Q_SLOTS:
    void initTestCase()
    {
        setMessageBoxHandler([this](const MessageBoxRequest &request) { m_previews << request.text; });
        setClipboardHandler([this](const QString &text) { m_copied << text; });
        QSettings(settingsFilePath(), QSettings::IniFormat).clear();
        writeSetting(QStringLiteral("scratch"), QStringLiteral("x"), QString());
    }

    void previewAndCopy_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sent");
        // Adds the closing "\r\n\r\n" to the expected text, so the rows leave it out: "plain
        // *text*" is compared as "plain *text*\r\n\r\n".
        const auto row = [](const char *name, const char *body, const char *sent) {
            QTest::newRow(name) << QString::fromUtf8(body) << QString::fromUtf8(sent) + QStringLiteral("\r\n\r\n");
        };
        row("web and e-mail address", "see https://example.org/a?b=1 or write to me@example.org",
            "see [https://example.org/a?b=1](https://example.org/a?b=1) or write to "
            "[me@example.org](mailto:me@example.org)");
        row("address ending a sentence", "see http://example.org/a.", "see [http://example.org/a](http://example.org/a).");
        row("address in brackets", "(see http://example.org/a)", "(see [http://example.org/a](http://example.org/a))");
        row("brackets of the address's own", "the page http://en.example/wiki/Foo_(bar) is",
            "the page [http://en.example/wiki/Foo_(bar)](http://en.example/wiki/Foo_(bar)) is");
        row("two addresses on a line", "http://a.example/x http://b.example/y",
            "[http://a.example/x](http://a.example/x) [http://b.example/y](http://b.example/y)");
        row("e-mail address at a line's end", "mail me@example.org\r\nbye",
            "mail [me@example.org](mailto:me@example.org)\r\nbye");
        row("no address", "plain *text*", "plain *text*");
    }
    void previewAndCopy()
    {
        QFETCH(QString, body);
        QFETCH(QString, sent);
        StartedProgram window = startProgram();
        const int markdown = child<QComboBox>(*window, "cmbConvert")->findText(QStringLiteral("markdown"));
        // findText() gives -1 for a missing entry, so this also stops the test before a bad index
        // reaches the combo box.
        QCOMPARE(markdown, 4);
        child<QComboBox>(*window, "cmbConvert")->setCurrentIndex(markdown);
        window->setMessageBody(body);
        m_previews.clear();
        m_copied.clear();
        window->previewMessage();
        window->cmdCopyClick();
        // Comparing whole lists checks the number as well as the text: a second message box or a
        // second copy fails here.
        QCOMPARE(m_previews, QStringList{sent});
        QCOMPARE(m_copied, QStringList{sent});
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestMarkdownFormat)
#include "test_markdown_format.moc"
