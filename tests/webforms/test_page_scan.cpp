#include "TestMain.h"
#include "WorkFileScan.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "webforms/PageScan.h"

#include <QFile>

// The page scan and the posted-message text rules, on plain text.
class TestPageScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalizesTags_data();
    void normalizesTags();
    void splitsWorkFileLines_data();
    void splitsWorkFileLines();
    void findsMessageBox_data();
    void findsMessageBox();
    void workFileHoldsTheLastPass();
    void unwritableWorkFileFindsNothing();
    void scanInMemoryMatchesTheWorkFile_data();
    void scanInMemoryMatchesTheWorkFile();
};

namespace {

// An unreadable file and an empty one both give empty bytes, so a comparison with expected text
// fails in either case.
QByteArray workFileBytes()
{
    QFile file(dataFilePath(QString::fromLatin1(DataFiles::htmlTemp)));
    // Opened without QIODevice::Text, which would turn CR LF into LF and hide the line ends these
    // tests compare.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

void TestPageScan::normalizesTags_data()
{
    QTest::addColumn<bool>("innerPass");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *name, bool innerPass, const char *html, const char *expected) {
        QTest::newRow(name) << innerPass << QString::fromUtf8(html) << QString::fromUtf8(expected);
    };
    row("form start, upper case", false, "<body><FORM action=\"p\">x", "<body>\r\n<form\r\n action=\"p\">x");
    // The first pass leaves the ">" of the closing tag on the next line.
    row("form end, first pass", false, "a</FORM>b", "a\r\n</form>\r\n>b");
    row("form end, second pass", true, "a</Form>b", "a\r\n</form>\r\nb");
    row("form end with a space, second pass", true, "a</form >b", "a</form >b");
    row("input", false, "x<INPUT name=\"a\">y", "x\r\n<input name=\"a\">y");
    row("input without attributes", false, "x<input>y", "x\r\n<input>y");
    row("textarea", false, "<TEXTAREA name=m>hi</TEXTAREA>", "\r\n<textarea name=m>hi</TEXTAREA>");
    row("other controls", false, "<SELECT name=s><option>1</select><button>b</button><fieldset></fieldset>"
                                 "<object></object><output></output>",
        "\r\n<select name=s><option>1</select>\r\n<button>b</button>\r\n<fieldset></fieldset>"
        "\r\n<object></object>\r\n<output></output>");
    row("custom elements", false, "<form-field><button-bar><input-mask></input-mask></button-bar></form-field>",
        "<form-field><button-bar><input-mask></input-mask></button-bar></form-field>");
    row("comment", false, "<!-- <form><input name=q></form> -->", "<!-- <form><input name=q></form> -->");
    row("empty comment", false, "<!----><input>", "<!---->\r\n<input>");
    row("script", false, "<script>document.write('<input type=button>'); var t = '</form>';</script><input>",
        "<script>document.write('<input type=button>'); var t = '</form>';</script>\r\n<input>");
    row("noscript", false, "<noscript><input name=n></noscript>", "<noscript><input name=n></noscript>");
    // What a page script copied into a password box's value attribute stays
    // out of the work file; other boxes keep theirs.
    row("password value", false, "<input type=\"password\" value=\"s3cret\" name=p>",
        "\r\n<input type=\"password\" value=\"\" name=p>");
    row("password value unquoted, type after it", false, "<INPUT value=s3cret TYPE=PassWord>",
        "\r\n<input value=\"\" TYPE=PassWord>");
    row("password values repeated", false, "<input type=password value='a>b' VALUE=\"c\">x",
        "\r\n<input type=password value='' VALUE=\"\">x");
    row("text box keeps its value", false, "<input type=text value=\"kept\">", "\r\n<input type=text value=\"kept\">");
    row("first type counts", false, "<input type=text type=password value=kept>",
        "\r\n<input type=text type=password value=kept>");
    row("attribute value", false, "<a title=\"<input name=x>\" data-x='<form>'>t</a>",
        "<a title=\"<input name=x>\" data-x='<form>'>t</a>");
    row("template", false, "<template><form><textarea></textarea></form></template><input>",
        "<template><form><textarea></textarea></form></template>\r\n<input>");
    row("line breaks of the page kept", false, "<p>\n<input\tname=a>\n</p>", "<p>\n\r\n<input\tname=a>\n</p>");
    row("unfinished tag", false, "<p>x</p><inp", "<p>x</p><inp");
}

void TestPageScan::normalizesTags()
{
    QFETCH(bool, innerPass);
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(normalizePageHtml(html, innerPass ? ScanPass::InnerHtml : ScanPass::OuterHtml), expected);
}

void TestPageScan::splitsWorkFileLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // Only CR LF and a lone CR end a line. A lone LF stays inside its line, so the page's own LF
    // breaks do not add lines.
    QTest::newRow("CR LF, CR; LF stays") << QStringLiteral("a\r\nb\rc\nd") << QStringList{u"a"_qs, u"b"_qs, u"c\nd"_qs};
    // A line end at the very end does not open another, empty line.
    QTest::newRow("final line end") << QStringLiteral("a\r\n") << QStringList{u"a"_qs};
    QTest::newRow("empty lines") << QStringLiteral("\r\n\r\nx") << QStringList{QString(), QString(), u"x"_qs};
    // The first CR ends "a"; the CR LF after it ends an empty line.
    QTest::newRow("CR CR LF") << QStringLiteral("a\r\r\nb") << QStringList{u"a"_qs, QString(), u"b"_qs};
    // Empty text gives no lines at all, not one empty line.
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestPageScan::splitsWorkFileLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QStringList got;
    for (QStringView line : splitWorkFileLines(text))
        got.append(line.toString());
    QCOMPARE(got, lines);
}

void TestPageScan::findsMessageBox_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("element");

    auto row = [](const char *name, const char *body, int form, int element) {
        QTest::newRow(name) << QString::fromUtf8(body) << form << element;
    };
    // Hidden inputs count too: thread is 0, subject 1, name 2, pass 3, so the textarea is 4.
    row("posting page",
        "<h1>Post a reply</h1>\n<form action=\"post.cgi\" method=\"post\">\n"
        "<input type=\"hidden\" name=\"thread\" value=\"12\">\n"
        "Subject: <input type=\"text\" name=\"subject\"><br>\n"
        "Name: <input type=\"text\" name=\"name\"><br>\n"
        "Password: <input type=\"password\" name=\"pass\"><br>\n"
        "<textarea name=\"message\" rows=\"10\"></textarea>\n"
        "<input type=\"submit\" value=\"Post\">\n</form>",
        0, 4);
    // Form 0 mentions no textarea and is passed over. Counting restarts in form 1: subject is 0
    // and message is 1.
    row("search form first",
        "<form action=\"search\"><input name=\"q\"><input type=\"submit\"></form>\n"
        "<form action=\"post\"><input name=\"subject\"><textarea name=\"message\"></textarea></form>",
        1, 1);
    row("upper case tags",
        "<FORM ACTION=\"search\"><INPUT NAME=\"q\"></FORM><FORM ACTION=\"post\"><INPUT NAME=\"subject\">"
        "<TEXTAREA NAME=\"message\"></TEXTAREA></FORM>",
        1, 1);
    // A text input whose own name contains the word is accepted as the message box, here at
    // position 1 after the subject.
    row("textarea only in an input's name",
        "<form><input name=\"subject\"><input name=\"textarea_body\"><input type=\"submit\"></form>", 0, 1);
    // Selects and buttons take positions as well: subject 0, icon 1, button 2, textarea 3.
    row("select and button before the textarea",
        "<form><input name=\"subject\"><select name=\"icon\"><option>smile</option></select>"
        "<button type=\"button\">Bold</button><textarea name=\"message\"></textarea></form>",
        0, 3);
    // The fieldset is itself counted: fieldset 0, subject 1, object 2, output 3, textarea 4.
    row("fieldset, object and output",
        "<form><fieldset><legend>Post</legend><input name=\"subject\"><object data=\"x\"></object>"
        "<output name=\"count\"></output><textarea name=\"message\"></textarea></fieldset></form>",
        0, 4);
    // The type is compared without regard to case. With the image button left out, subject is 0
    // and message is 1.
    row("image button is not counted",
        "<form><input type=\"IMAGE\" src=\"b.gif\"><input type=\"text\" name=\"subject\">"
        "<textarea name=\"message\"></textarea></form>",
        0, 1);
    // The first type is "text", so the input keeps position 0 and the textarea gets 1. Going by
    // the second type would give 0.
    row("type given twice: the first counts",
        "<form><input type=\"text\" type=\"image\" name=\"subject\"><textarea name=\"message\"></textarea></form>", 0,
        1);
    // The words type="image" stand inside the title's value and are no attribute of the input,
    // which therefore still counts as 0.
    row("image in an attribute value is counted",
        "<form><input name=\"subject\" title='type=\"image\"'><textarea name=\"message\"></textarea></form>", 0, 1);
    // Neither the commented form nor the commented input moves the numbers: the real form is 0,
    // subject 0, message 1.
    row("commented-out search form",
        "<!-- <form action=\"search\"><input name=\"q\"></form> -->\n"
        "<form><!-- <input name=\"old\"> --><input name=\"subject\"><textarea name=\"message\"></textarea></form>",
        0, 1);
    // The input in the script string is not counted, so the real button is 0 and the textarea 1.
    row("input written by a script",
        "<form><script>document.write('<input type=\"button\" value=\"B\">');</script>"
        "<input type=\"button\" value=\"B\"><textarea name=\"message\"></textarea></form>",
        0, 1);
    // The search goes by lines, not tags: the word follows the subject input on the same line, so
    // position 0 is found although the textarea itself is at 2.
    row("textarea mentioned in the form's text",
        "<form><input name=\"subject\"> Write in the textarea below<br><input name=\"x\"><textarea></textarea></form>",
        0, 0);
    // A line that mentions a text area only after a control that cannot hold
    // a message is passed over for the form's next candidate.
    row("hidden token in a wrapper named like a text area",
        "<form action=\"post\"><div class=\"textarea-wrap\">"
        "<input type=\"hidden\" name=\"token\" value=\"f00d\"><div class=\"textarea-body\">"
        "<textarea name=\"message\"></textarea></div></div><input name=\"subject\"></form>",
        0, 1);
    // The submit button's line and the select's line both mention a textarea after the tag, but
    // neither control can hold a message. Positions 0 and 1 are passed over for 2.
    row("button and select before the wrapper",
        "<form><input type=\"submit\" value=\"Post\"><span class=\"textarea-tools\">"
        "<select name=\"size\"></select> textarea size</span><textarea name=\"message\"></textarea></form>",
        0, 2);
    // The form's attributes stand on the line after "<form", before any control, so the class name
    // there must not be taken for a hit.
    row("form tag's own attributes name a text area",
        "<form class=\"textarea-form\"><input name=\"subject\"><textarea name=\"message\"></textarea></form>", 0,
        1);
    // Here the word is inside the hidden input's own tag and not behind it, so the line is
    // accepted at 0 and the textarea at 1 is not reached.
    row("hidden input named like a text area keeps its place",
        "<form><input type=\"hidden\" name=\"textarea_state\"><textarea name=\"message\"></textarea></form>", 0,
        0);
    // Only a hidden token mentions it: the next form that holds a message box
    // is the message form.
    row("search form with a hidden token",
        "<form action=\"search\"><input type=\"hidden\" name=\"t\"><i class=\"textarea-icon\"></i>"
        "<input name=\"q\"></form><form action=\"post\"><textarea name=\"message\"></textarea></form>",
        1, 0);
    // With form -1 the element search is not run, so the second -1 in these rows only fills the
    // column.
    row("forms without textarea", "<form><input name=\"q\"></form><form><input name=\"r\"><select></select></form>",
        -1, -1);
    // A textarea outside any form does not make a message form.
    row("no form", "<p>Nothing here</p><textarea name=\"message\"></textarea>", -1, -1);
    row("textarea after the forms", "<form><input name=\"q\"></form><textarea name=\"message\"></textarea>", -1, -1);
    row("empty body", "", -1, -1);
    // A form that is never closed runs to the end of the page, so its textarea still belongs to
    // it.
    row("unclosed form", "<form><input name=\"subject\"><textarea name=\"message\"></textarea>", 0, 1);
    // A form start inside an open form is not a new form for the form search
    // but counts for the element search, which then finds nothing.
    row("nested forms", "<form><input name=\"a\"><form><input name=\"b\"><textarea></textarea></form></form>", 0,
        -1);
    // "</form >" does not close the form in the second pass, so the textarea
    // after it is found there (and the element position read from that pass).
    row("second pass", "<form><input name=\"q\"></form ><input name=\"s\"><textarea></textarea>", 0, 2);
}

void TestPageScan::findsMessageBox()
{
    QFETCH(QString, body);
    QFETCH(int, form);
    QFETCH(int, element);
    // Both strings come from the same body, so the two passes see the same forms and differ only
    // in the body tag around them.
    const BodyHtml html{QLatin1StringView("<body class=\"forum\">") + body + QLatin1StringView("</body>"), body};
    const int formIndex = findMessageForm(html);
    QCOMPARE(formIndex, form);
    // This call gets only the form's index; the page text comes from the work file that
    // findMessageForm has just left behind.
    if (formIndex >= 0)
        QCOMPARE(findMessageElement(formIndex), element);
}

void TestPageScan::workFileHoldsTheLastPass()
{
    // Found in the first pass: the file holds the normalised outerHTML.
    const BodyHtml first{u"<body><form><textarea></textarea></form></body>"_qs, u"<form><textarea></textarea></form>"_qs};
    QCOMPARE(findMessageForm(first), 0);
    // The ">" left over from the closing form tag stands in front of the closing body tag, and
    // writing adds one CR LF at the end.
    QCOMPARE(workFileBytes(),
             QByteArray("<body>\r\n<form\r\n>\r\n<textarea></textarea>\r\n</form>\r\n></body>\r\n"));

    // Found in neither: the second pass's normalised innerHTML stays.
    const BodyHtml none{u"<body><form><input name=q></form></body>"_qs, u"<form><input name=q></form>"_qs};
    QCOMPARE(findMessageForm(none), -1);
    // The double CR LF at the end has two sources: one follows the closing form tag, the other is
    // added on writing.
    QCOMPARE(workFileBytes(), QByteArray("\r\n<form\r\n>\r\n<input name=q>\r\n</form>\r\n\r\n"));
    // Form 0 exists in the file but has no textarea, so the element search gives -1.
    QCOMPARE(findMessageElement(0), -1);

    // Non-ASCII text survives the round trip (UTF-8) and does not move lines.
    const QString text = QStringLiteral("<form>Grüße – 日本 😀<input name=s><textarea></textarea></form>");
    // The same text serves as outerHTML and innerHTML, so the expected file contents can be worked
    // out from this one string.
    QCOMPARE(findMessageForm({text, text}), 0);
    QCOMPARE(findMessageElement(0), 1);
    QCOMPARE(QString::fromUtf8(workFileBytes()), normalizePageHtml(text, ScanPass::OuterHtml) + u"\r\n"_qs);
}

void TestPageScan::unwritableWorkFileFindsNothing()
{
    const QString folder = dataFolderPath();
    // A data folder that does not exist: the work file can be neither
    // written nor read.
    setDataFolderForTesting(folder + QStringLiteral("/missing/folder"));
    const BodyHtml page{u"<body><form><textarea></textarea></form></body>"_qs, u"<form><textarea></textarea></form>"_qs};
    const int formIndex = findMessageForm(page);
    const int elementIndex = findMessageElement(0);
    // The folder is restored before the first QCOMPARE, because a failing comparison returns at
    // once and would leave the later tests with the missing folder.
    setDataFolderForTesting(folder);
    QCOMPARE(formIndex, -1);
    QCOMPARE(elementIndex, -1);
    // The same page is found again in the real folder, which shows that the -1 above came from the
    // folder and not from the page.
    QCOMPARE(findMessageForm(page), 0);
}

void TestPageScan::scanInMemoryMatchesTheWorkFile_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("fileMode"); // the work file's mode before the scan; 0: no file

    // The message form is index 1 and its textarea position 2, so a scan that simply returned 0
    // would not pass.
    QTest::newRow("posting form, no work file yet")
        << u"<form><input name=q></form><form><input name=s><select></select><textarea></textarea></form>"_qs << 0;
    // The file already exists and others may read it, so the scan has to narrow its permissions
    // and not just create it with narrow ones.
    QTest::newRow("work file readable by all before")
        << u"<form><input name=s><textarea></textarea></form>"_qs << 0644;
    // Text that UTF-8 cannot carry as it is (a lone surrogate) and a pair cut
    // across the encoder's pieces: the lines found stay the same.
    QTest::newRow("lone surrogate and a long page")
        << u"<form>"_qs + QChar(0xD800) + QString(70000, u'x') + u"\U0001F600<input name=s><textarea></textarea></form>"_qs
        << 0600;
}

// The scan reads the text it wrote from memory: it finds what a scan of the
// work file finds, and the work file is left readable by its owner only.
void TestPageScan::scanInMemoryMatchesTheWorkFile()
{
    QFETCH(QString, html);
    QFETCH(int, fileMode);
    const QString path = dataFilePath(QString::fromLatin1(DataFiles::htmlTemp));
    // Removes what an earlier test or row left, so that mode 0 really starts without a file.
    QFile::remove(path);
    if (fileMode != 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\r\n");
        file.close();
        // The mode is set explicitly after writing, so the umask of the test run cannot change it.
        // Only the group and other read bits of fileMode are looked at: 0644 adds both, 0600
        // neither.
        QVERIFY(file.setPermissions(QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                             | ((fileMode & 044) ? QFileDevice::ReadGroup
                                                                                     | QFileDevice::ReadOther
                                                                                 : QFileDevice::Permissions()))));
    }

    QString workText;
    const int formIndex = findMessageFormInPass(html, ScanPass::OuterHtml, &workText);
    // The expected index comes from a separate scan of the bytes on disk, so a difference between
    // the text in memory and the file would show.
    QCOMPARE(formIndex, scanMessageForm(splitWorkFileLines(QString::fromUtf8(workFileBytes()))));
    // Without this check, two searches that both found nothing would count as agreeing.
    QVERIFY(formIndex >= 0);
    QCOMPARE(findMessageElementIn(workText, formIndex), findMessageElement(formIndex));
    QVERIFY(findMessageElementIn(workText, formIndex) >= 0);
    // Qt also reports the current user's rights as ReadUser and WriteUser. They are masked out,
    // and the exact comparison then fails on any group or other bit.
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QUORVANT_TEST_GUILESS_MAIN(TestPageScan)
#include "test_page_scan.moc"
