/*
 * Drives the template editor window with mouse clicks and key presses, then checks the widgets,
 * the in-memory template table and the settings store against each other. init() puts the built-in
 * table into memory and store and builds a new commands object, and openEditor() goes through that
 * object to show the window. A save must reach the table and the store and be announced by
 * templatesChanged, while a discarded edit must leave them untouched. The tests also tell a hidden
 * editor, which is reused, from a destroyed one, which is replaced on the next opening.
 */
#include <QApplication>

#include "TestMain.h"
#include "app/ProductIdentity.h"
#include "app/SettingsStore.h"
#include "formatting/LinkConversion.h"
#include "formatting/TemplateTable.h"
#include "ui/skin/SkinnedLabel.h"
#include "ui/templates/TemplateEditorCommands.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>

#include <memory>

class TestTemplateEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each test function and each data row, so rows of
    // one data-driven test do not share an editor either.
    void init();
    void cleanup();

    void firstOpeningShowsTheTable();
    void checkBoxUnlocksBuiltInRowsButNotTheirNames();
    void deletingHtmlSurvivesAReload();
    void customNameWithEmptyParts();
    void closeBoxDiscardsEdits_data();
    void closeBoxDiscardsEdits();
    void enterSavesAndCloses();
    void linkHttpsBox_data();
    void linkHttpsBox();
    void tabOrder();
    void skinnedWhenSkinningIsOn();

private:
    frmCustom *openEditor();
    QStringList rowTexts(int row) const;

    // Declared before m_commands, which is constructed with this window. Members are destroyed in
    // reverse order, so the commands object goes first even without cleanup().
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TemplateEditorCommands> m_commands;
    // Number of templatesChanged signals since init(). Zero after an edit shows that no save was
    // announced.
    int m_updates = 0;
    // The selector's entries and the stored html name when the editor said the templates changed.
    QStringList m_entriesAtUpdate;
};

void TestTemplateEditor::init()
{
    // Every test starts from the built-in table, stored and read back.
    templateTable() = defaultTemplateTable();
    // The round trip fills the store as well as memory. Later checks rely on this: htmlLinkOpen01
    // holds its built-in text, and cust01Name exists with an empty value.
    saveTemplates();
    loadTemplates();
    m_updates = 0;
    m_entriesAtUpdate.clear();
    m_window = std::make_unique<QWidget>();
    m_commands = std::make_unique<TemplateEditorCommands>(m_window.get());
    // The entries are taken while the signal is being delivered, not afterwards. An editor that
    // announced the change before updating the table would be caught here with the old list.
    connect(m_commands.get(), &TemplateEditorCommands::templatesChanged, this, [this] {
        ++m_updates;
        m_entriesAtUpdate = formatSelectorEntries(templateTable());
    });
}

void TestTemplateEditor::cleanup()
{
    // The commands object was built on m_window, so it is released while that window still exists.
    m_commands.reset();
    m_window.reset();
}

frmCustom *TestTemplateEditor::openEditor()
{
    // Opening goes through the command and not through a frmCustom made here, so the tests also
    // cover whether an existing editor is reused or a new one is built.
    m_commands->cmdOptionsClick();
    frmCustom *editor = m_commands->editor();
    // Null means either that no editor was made or that it did not appear in time. QVERIFY returns
    // without a value and cannot be used in this function, so callers check the pointer
    // themselves.
    if (!editor || !QTest::qWaitForWindowExposed(editor))
        return nullptr;
    return editor;
}

// Needs an open or hidden editor, as the pointer is used unchecked. The texts come in field order,
// name first, and column() is indexed by field before row.
QStringList TestTemplateEditor::rowTexts(int row) const
{
    frmCustom *editor = m_commands->editor();
    QStringList texts;
    for (int field = 0; field < templateFieldCount; ++field)
        texts.append(editor->column(field)[row]->text());
    return texts;
}

void TestTemplateEditor::firstOpeningShowsTheTable()
{
    frmCustom *editor = openEditor();
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Custom Message Templates"));
    QVERIFY(!editor->Check1->isChecked());

    QCOMPARE(rowTexts(0), QStringList({QStringLiteral("html"), QStringLiteral("<a href='"), QStringLiteral("'>"),
                                       QStringLiteral("</a>"), QStringLiteral("mailto:"), QString(), QString(),
                                       QString()}));
    QCOMPARE(rowTexts(1), QStringList({QStringLiteral("ubb"), QStringLiteral("[url="), QStringLiteral("]"),
                                       QStringLiteral("[/url]"), QStringLiteral("mailto:"), QStringLiteral("[email="),
                                       QStringLiteral("]"), QStringLiteral("[/email]")}));
    QCOMPARE(rowTexts(2), QStringList({QStringLiteral("ezboard"), QStringLiteral("[link="), QStringLiteral("]"),
                                       QStringLiteral("[/link]"), QStringLiteral("mailto:"), QString(), QString(),
                                       QString()}));
    const QStringList headers{QStringLiteral("Name"),       QStringLiteral("Link Open"),
                              QStringLiteral("Link Middle"), QStringLiteral("Link End"),
                              QStringLiteral("Email"),       QStringLiteral("Email Open"),
                              QStringLiteral("Email Middle"), QStringLiteral("Email End")};
    for (int row = 0; row < frmCustom::rowCount; ++row) {
        const bool builtIn = row < frmCustom::builtInRowCount;
        // QStringList(n) is a list of n empty strings, so this expects a custom row with nothing
        // in its boxes.
        if (!builtIn)
            QCOMPARE(rowTexts(row), QStringList(templateFieldCount));
        QCOMPARE(editor->rowNumbers[row]->text(), QString::number(row + 1));
        for (int field = 0; field < templateFieldCount; ++field) {
            QLineEdit *box = editor->column(field)[row];
            // With Check1 clear, the lock follows the row alone: built-in rows are disabled, name
            // included, and custom rows are open for typing.
            QCOMPARE(box->isEnabled(), !builtIn);
            // The spoken name joins the column header and the row number counted from 1. Field 1
            // in row 3 must read "Link Open 4".
            QCOMPARE(box->accessibleName(), headers[field] + QLatin1Char(' ') + QString::number(row + 1));
        }
        QCOMPARE(editor->cmdDel[row]->isEnabled(), !builtIn);
        QCOMPARE(editor->cmdDel[row]->accessibleName(), QStringLiteral("del ") + QString::number(row + 1));
    }
}

void TestTemplateEditor::checkBoxUnlocksBuiltInRowsButNotTheirNames()
{
    frmCustom *editor = openEditor();
    QVERIFY(editor);
    // The box starts clear, so three clicks give ticked, clear, ticked. The second shows that the
    // rows lock again, the third that they can be unlocked once more.
    for (const bool ticked : {true, false, true}) {
        QTest::mouseClick(editor->Check1, Qt::LeftButton);
        QCOMPARE(editor->Check1->isChecked(), ticked);
        for (int row = 0; row < frmCustom::rowCount; ++row) {
            const bool builtIn = row < frmCustom::builtInRowCount;
            QCOMPARE(editor->txtName[row]->isEnabled(), !builtIn);
            // Starts at 1 because field 0 is the name, which stays locked in built-in rows
            // whatever the box says.
            for (int field = 1; field < templateFieldCount; ++field)
                QCOMPARE(editor->column(field)[row]->isEnabled(), !builtIn || ticked);
            QCOMPARE(editor->cmdDel[row]->isEnabled(), !builtIn || ticked);
        }
    }
}

void TestTemplateEditor::deletingHtmlSurvivesAReload()
{
    frmCustom *editor = openEditor();
    QVERIFY(editor);
    QTest::mouseClick(editor->Check1, Qt::LeftButton);
    // Works only after the tick above, since a click on a disabled button does nothing. It empties
    // the locked name box along with the others.
    QTest::mouseClick(editor->cmdDel[0], Qt::LeftButton);
    QCOMPARE(rowTexts(0), QStringList(templateFieldCount));
    // Nothing is stored before "Save and Close".
    QCOMPARE(templateTable()[0].Name, QStringLiteral("html"));

    QTest::mouseClick(editor->Command1, Qt::LeftButton);
    QCOMPARE(m_updates, 1);
    // The list leads with "text", which is not a row of the table, followed by the named rows in
    // table order. An emptied name drops its row from the list.
    QCOMPARE(m_entriesAtUpdate, QStringList({QStringLiteral("text"), QStringLiteral("ubb"), QStringLiteral("ezboard")}));
    QCOMPARE(templateTable()[0], Template());
    // The fallback word separates two cases: an absent key would give "missing", while the
    // expected result is a key stored with an empty value.
    QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("htmlName"), QStringLiteral("missing")), QString());

    // Hidden, not unloaded: shown again it is as the user left it.
    QVERIFY(!editor->isVisible());
    QCOMPARE(m_commands->editor(), editor);
    QCOMPARE(openEditor(), editor);
    QVERIFY(editor->Check1->isChecked());
    QVERIFY(editor->txtLinkOpen01[0]->isEnabled());
    QVERIFY(!editor->txtName[0]->isEnabled());

    // As after a restart: the table read afresh from the settings.
    templateTable() = defaultTemplateTable();
    // The table holds html again at this point, so the entry can disappear only if loading
    // replaces a default name with the stored empty one.
    loadTemplates();
    QCOMPARE(formatSelectorEntries(templateTable()),
             QStringList({QStringLiteral("text"), QStringLiteral("ubb"), QStringLiteral("ezboard")}));
}

void TestTemplateEditor::customNameWithEmptyParts()
{
    frmCustom *editor = openEditor();
    QVERIFY(editor);
    QTest::keyClicks(editor->txtName[3], QStringLiteral("plain"));
    // Link parts without a name: stored, but not offered.
    QTest::keyClicks(editor->txtLinkOpen01[4], QStringLiteral("[x="));
    QTest::mouseClick(editor->Command1, Qt::LeftButton);

    QCOMPARE(templateTable()[3], (Template{QStringLiteral("plain"), {}, {}, {}, {}}));
    QCOMPARE(templateTable()[4], (Template{{}, QStringLiteral("[x="), {}, {}, {}}));
    // Row 4 has a link part but no name, so it is in the table above yet absent from this list.
    QCOMPARE(m_entriesAtUpdate, QStringList({QStringLiteral("text"), QStringLiteral("html"), QStringLiteral("ubb"),
                                             QStringLiteral("ezboard"), QStringLiteral("plain")}));
    // Custom rows are numbered from 1 in the store, after the three built-in ones: row 3 is cust01
    // and row 4 is cust02.
    QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("cust01Name"), {}), QStringLiteral("plain"));
    QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("cust02LinkOpen01"), {}), QStringLiteral("[x="));
    // With empty link parts an address is simply written twice.
    QCOMPARE(convertMessage(QStringLiteral("go http://a.example"), QStringLiteral("plain")),
             QStringLiteral("go http://a.examplehttp://a.example"));
}

void TestTemplateEditor::closeBoxDiscardsEdits_data()
{
    // Picks the branch in the test. "Esc" and "Cancel" have their own, and other text falls
    // through to closing the window.
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << QStringLiteral("close box");
    QTest::newRow("Esc in a box") << QStringLiteral("Esc");
    QTest::newRow("Cancel") << QStringLiteral("Cancel");
}

void TestTemplateEditor::closeBoxDiscardsEdits()
{
    QFETCH(QString, how);
    // A copy, not a reference, so it keeps the values from before the edits for the comparison at
    // the end.
    const TemplateTable before = templateTable();
    // QPointer turns null when the editor is destroyed, which is how the test tells discarding
    // from mere hiding.
    QPointer<frmCustom> editor = openEditor();
    QVERIFY(editor);
    QTest::mouseClick(editor->Check1, Qt::LeftButton);
    // One edit goes into a built-in row and one, further down, into a custom row. Both must be
    // lost.
    editor->txtLinkOpen01[0]->setText(QStringLiteral("changed"));
    editor->activateWindow();
    // Keyboard focus lands only in an active window, so activation is awaited before setFocus().
    QVERIFY(QTest::qWaitForWindowActive(editor));
    editor->txtName[3]->setFocus();
    QTest::keyClicks(editor->txtName[3], QStringLiteral("temporary"));

    if (how == QLatin1String("Esc"))
        QTest::keyClick(editor->txtName[3], Qt::Key_Escape);
    else if (how == QLatin1String("Cancel"))
        QTest::mouseClick(editor->cmdCancel, Qt::LeftButton);
    else
        QVERIFY(editor->close());
    // Events keep running while this waits, so an editor whose deletion is deferred to the event
    // loop passes too.
    QTRY_VERIFY(editor.isNull());
    QCOMPARE(m_commands->editor(), nullptr);
    QCOMPARE(m_updates, 0);
    QCOMPARE(templateTable(), before);
    QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("htmlLinkOpen01"), {}), QStringLiteral("<a href='"));
    // The empty value is the one init() stored. "temporary" here would mean the edit leaked into
    // the store, and "missing" that the key was gone.
    QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("cust01Name"), QStringLiteral("missing")), QString());

    // The next opening loads afresh: table values, box clear, rows locked.
    frmCustom *again = openEditor();
    QVERIFY(again);
    QCOMPARE(again->txtLinkOpen01[0]->text(), QStringLiteral("<a href='"));
    QVERIFY(again->txtName[3]->text().isEmpty());
    QVERIFY(!again->Check1->isChecked());
    QVERIFY(!again->txtLinkOpen01[0]->isEnabled());
}

void TestTemplateEditor::enterSavesAndCloses()
{
    QPointer<frmCustom> editor = openEditor();
    QVERIFY(editor);
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));

    // Enter on a focused "del" presses that button, not the default one.
    editor->txtName[3]->setFocus();
    // Text is typed first so that the cleared box below proves the "del" button was really
    // pressed.
    QTest::keyClicks(editor->txtName[3], QStringLiteral("gone"));
    editor->cmdDel[3]->setFocus();
    QTRY_VERIFY(editor->cmdDel[3]->hasFocus());
    // Key_Enter with the keypad modifier is the number pad's key. The main keyboard's Key_Return
    // is used in the later steps, so both keys are covered.
    QTest::keyClick(editor->cmdDel[3], Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(editor->isVisible());
    QVERIFY(editor->txtName[3]->text().isEmpty());
    QCOMPARE(m_updates, 0);

    // Enter in a box saves and closes.
    editor->txtName[3]->setFocus();
    QTest::keyClicks(editor->txtName[3], QStringLiteral("mine"));
    QTest::keyClick(editor->txtName[3], Qt::Key_Return);
    QTRY_VERIFY(!editor->isVisible());
    QCOMPARE(m_updates, 1);
    QCOMPARE(templateTable().at(3).Name, QStringLiteral("mine"));
    // Saving only hid the editor. Closing it now destroys it, so the next part starts with a new
    // one.
    editor->close();
    QTRY_VERIFY(editor.isNull());

    // Enter on a check box is the default button too, not a tick.
    editor = openEditor();
    QVERIFY(editor);
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    editor->chkLinkHttps->setFocus();
    QTRY_VERIFY(editor->chkLinkHttps->hasFocus());
    // Remembered so that the check after the key press holds whichever state the box opened in.
    const bool ticked = editor->chkLinkHttps->isChecked();
    QTest::keyClick(editor->chkLinkHttps, Qt::Key_Return);
    QTRY_VERIFY(!editor->isVisible());
    QCOMPARE(editor->chkLinkHttps->isChecked(), ticked);
    // Nothing was edited since the previous save, so this also shows that saving announces a
    // change even when the templates are the same.
    QCOMPARE(m_updates, 2);
}

void TestTemplateEditor::linkHttpsBox_data()
{
    QTest::addColumn<QString>("stored");      // the setting before the editor opens; null: none
    QTest::addColumn<bool>("shownTicked");
    QTest::addColumn<bool>("click");          // click the box once
    QTest::addColumn<bool>("saveAndClose");   // otherwise the close box
    // What the store says at the end. A click counts only if it was saved: stored "0", ticked,
    // then the close box still gives false.
    QTest::addColumn<bool>("linkedAfter");

    // Almost every address is https now: ticked until the user clears it.
    QTest::newRow("ticked by default, saved unchanged") << QString() << true << false << true << true;
    QTest::newRow("cleared and saved") << QString() << true << true << true << false;
    QTest::newRow("cleared, then the close box") << QString() << true << true << false << true;
    QTest::newRow("stored cleared, shown cleared") << QStringLiteral("0") << false << false << true << false;
    QTest::newRow("stored cleared, ticked, then the close box") << QStringLiteral("0") << false << true << false << false;
    QTest::newRow("stored ticked, shown ticked") << QStringLiteral("1") << true << false << true << true;
    QTest::newRow("stored ticked, cleared and saved") << QStringLiteral("1") << true << true << true << false;
}

// "Also link https:// addresses": shown from the settings store, stored only
// by "Save and Close", and what the conversion follows.
void TestTemplateEditor::linkHttpsBox()
{
    QFETCH(QString, stored);
    QFETCH(bool, shownTicked);
    QFETCH(bool, click);
    QFETCH(bool, saveAndClose);
    QFETCH(bool, linkedAfter);
    // The store outlasts a data row, so a value saved by the row before has to be removed.
    // Otherwise the rows that expect no setting would not test the default.
    removeSetting(QStringLiteral("data"), QStringLiteral("linkHttps"));
    if (!stored.isNull())
        writeSetting(QStringLiteral("data"), QStringLiteral("linkHttps"), stored);

    QPointer<frmCustom> editor = openEditor();
    QVERIFY(editor);
    QCOMPARE(editor->chkLinkHttps->text(), QStringLiteral("Also link https:// addresses"));
    QCOMPARE(editor->chkLinkHttps->isChecked(), shownTicked);
    if (click)
        QTest::mouseClick(editor->chkLinkHttps, Qt::LeftButton);
    if (saveAndClose) {
        QTest::mouseClick(editor->Command1, Qt::LeftButton);
    } else {
        // This way out destroys the editor, whereas saving hides it. The checks below therefore
        // read the store and not the widgets.
        QVERIFY(editor->close());
        QTRY_VERIFY(editor.isNull());
    }

    QCOMPARE(linkSchemesSetting() == LinkSchemes::HttpAndHttps, linkedAfter);
    const QString text = QStringLiteral("see https://a.example now");
    // With linking on, the html row wraps the address as opening part, address, middle part,
    // address, end part. With it off, the message must come back unchanged.
    const QString converted = convertMessage(text, QStringLiteral("html"), templateTable(), linkSchemesSetting());
    QCOMPARE(converted, linkedAfter ? QStringLiteral("see <a href='https://a.example'>https://a.example</a> now")
                                    : text);
}

void TestTemplateEditor::tabOrder()
{
    frmCustom *editor = openEditor();
    QVERIFY(editor);
    QList<QWidget *> expected;
    for (int row = 0; row < frmCustom::rowCount; ++row) {
        for (int field = 0; field < templateFieldCount; ++field)
            expected.append(editor->column(field)[row]);
    }
    // Expected order: the boxes row by row, left to right, then the two check boxes, save and
    // cancel. The "del" buttons come last, so tabbing through the boxes does not stop on them.
    expected << editor->Check1 << editor->chkLinkHttps << editor->Command1 << editor->cmdCancel;
    for (QPushButton *del : editor->cmdDel)
        expected.append(del);

    // The chain itself, locked boxes included.
    QList<QWidget *> chain;
    QWidget *w = expected.first();
    // The focus chain is a ring through the window's widgets, including ones not listed, which are
    // skipped. The loop tests at the end because it starts on the very widget it stops at.
    do {
        if (expected.contains(w))
            chain.append(w);
        w = w->nextInFocusChain();
    } while (w != expected.first());
    QCOMPARE(chain, expected);

    // Walking it with the Tab key, built-in rows unlocked: every enabled
    // control in that order, then round to the first again.
    editor->Check1->setChecked(true);
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    QList<QWidget *> enabled;
    for (QWidget *control : expected) {
        // Names of built-in rows stay disabled even now, so the walk begins at the first row's
        // Link Open box and not at its name.
        if (control->isEnabled())
            enabled.append(control);
    }
    enabled.first()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), enabled.first());
    QList<QWidget *> walked{QApplication::focusWidget()};
    // One press per enabled control gives one entry more than there are controls. For A, B, C the
    // walk must read A, B, C, A, which proves the wrap-around.
    for (qsizetype i = 0; i < enabled.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.append(QApplication::focusWidget());
    }
    QCOMPARE(walked, enabled + QList<QWidget *>{enabled.first()});
}

void TestTemplateEditor::skinnedWhenSkinningIsOn()
{
    processState().skinEnabled = true;
    frmCustom *editor = openEditor();
    // The flag is shared by the whole process. It is cleared before the QVERIFY, which would leave
    // the function on failure and keep skinning on for later tests.
    processState().skinEnabled = false;
    QVERIFY(editor);
    // The help text, five headers and eight row numbers each get a twin.
    QSet<QLabel *> covered;
    for (SkinnedLabel *twin : editor->findChildren<SkinnedLabel *>())
        covered.insert(twin->coveredLabel());
    QCOMPARE(covered.size(), 1 + templateFieldCount + frmCustom::rowCount);
    QVERIFY(covered.contains(editor->Label6));
    QVERIFY(covered.contains(editor->rowNumbers[7]));
}

QUORVANT_TEST_WIDGETS_MAIN(TestTemplateEditor)
#include "test_editor.moc"
