/*
 * Checks the table of link templates against the settings file in both directions: which key each
 * field is stored under, what a load yields for missing, empty and stored values, and which names
 * the format list then shows. The tests share the table behind templateTable(), which
 * loadTemplates() fills and saveTemplates() writes, so a test sets up that table or the file
 * first, calls one of the two and then compares. Expected file contents are written and read
 * through separate QSettings objects rather than the store's own functions. Tests with many cases
 * take their rows from a matching _data function.
 */
#include "TestMain.h"

#include "app/SettingsStore.h"
#include "formatting/TemplateTable.h"

#include <QSet>
#include <QSettings>

// Test data columns carry their values in QVariant, so both types are made known to the meta-type
// system before addColumn() and QFETCH use them.
Q_DECLARE_METATYPE(TemplateTable)
Q_DECLARE_METATYPE(Template)

namespace {

const QString dataSection = QStringLiteral("data");

// A second reader of the settings file, independent of the store's own
// instance, to see what actually is on disk.
QSettings settingsFile()
{
    // QSettings can be neither copied nor moved. Returning the temporary directly builds it in the
    // caller's variable; giving it a name first and returning that would not compile.
    return QSettings(settingsFilePath(), QSettings::IniFormat);
}

// Builds a full table of strings that are hard to store in an INI file: separators, quotes,
// escapes, line breaks, outer spaces, non-ASCII text and empties.
TemplateTable trickyTable()
{
    TemplateTable table;
    const QStringList values{
        QStringLiteral("<a href=\""), QStringLiteral("a, b"), QStringLiteral(" leading and trailing "),
        QStringLiteral("@Variant(x)"), QStringLiteral("semi;colon #hash"), QStringLiteral("key=value"),
        QStringLiteral("back\\slash"), QStringLiteral("line\r\nbreak"), QString::fromUtf8("ünï中\xF0\x9F\x98\x80"),
        QStringLiteral("[url="), QStringLiteral("'quoted'"), QStringLiteral("\"double\""), QStringLiteral(" "),
    };
    // Advances only for non-empty fields, so the empty ones use up no entry of the list.
    int next = 0;
    // Appending slot and field makes each non-empty value unique, so two swapped keys would show.
    // In slot 0, field 0 becomes <a href="00, field 1 becomes a, b01, field 3 is empty (3 % 7 ==
    // 3) and field 4 goes on with @Variant(x)04. The next empty one is number 10, slot 1 field 2.
    for (int slot = 0; slot < templateSlotCount; ++slot) {
        for (int field = 0; field < templateFieldCount; ++field) {
            // Every seventh value is empty, so empty fields are spread over slots and fields.
            const QString value = (slot * templateFieldCount + field) % 7 == 3
                ? QString()
                : values.at(next++ % values.size()) + QString::number(slot) + QString::number(field);
            setTemplateField(table[size_t(slot)], field, value);
        }
    }
    return table;
}

// Gives a table with names only. A list shorter than the table is fine: value() returns an empty
// string past its end, so the remaining slots stay unnamed.
TemplateTable tableNamed(const QStringList &names)
{
    TemplateTable table;
    for (int slot = 0; slot < templateSlotCount; ++slot)
        table[size_t(slot)].Name = names.value(slot);
    return table;
}

} // namespace

// QtTest runs each private slot as a test, except init(), which it calls before each test and each
// data row, and the _data slots, which supply the rows for the test of the same name.
class TestTemplateTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void settingsKeys_data();
    void settingsKeys();
    void firstRunGivesDefaults();
    void storeWithoutEmailFormsLoads();
    void storedEmptyValueBeatsDefault();
    void markdownOnlyWhereTheSlotWasNeverStored_data();
    void markdownOnlyWhereTheSlotWasNeverStored();
    void markdownClearedInTheEditorStaysCleared();
    void selectorEntries_data();
    void selectorEntries();
    void saveThenLoadReproducesTable_data();
    void saveThenLoadReproducesTable();
};

// Every test starts from an empty settings store and an empty table.
void TestTemplateTable::init()
{
    QSettings file = settingsFile();
    file.clear();
    file.sync();
    QCOMPARE(file.status(), QSettings::NoError);
    // The store's own reader has to see the cleared file as well, or values of an earlier test
    // could leak into this one. The marker default tells a missing key from one stored empty.
    QCOMPARE(readSetting(dataSection, QStringLiteral("htmlName"), QStringLiteral("<missing>")),
             QStringLiteral("<missing>"));
    templateTable() = TemplateTable{};
}

void TestTemplateTable::settingsKeys_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("key");

    // A key is the slot's prefix followed by the field's suffix. Slot 7, field 4 is cust05 plus
    // MailCall01, as the custom slots start at 3. The prefix can differ from the template's name:
    // slot 2 is named ezboard but stored under ez. An index outside the table gives an empty key.
    QTest::newRow("html name") << 0 << 0 << QStringLiteral("htmlName");
    QTest::newRow("ubb close") << 1 << 3 << QStringLiteral("ubbLinkClose01");
    QTest::newRow("ezboard uses ez") << 2 << 0 << QStringLiteral("ezName");
    QTest::newRow("ezboard open") << 2 << 1 << QStringLiteral("ezLinkOpen01");
    QTest::newRow("cust01 middle") << 3 << 2 << QStringLiteral("cust01LinkOpen02");
    QTest::newRow("cust05 mail") << 7 << 4 << QStringLiteral("cust05MailCall01");
    QTest::newRow("slot out of range") << 8 << 0 << QString();
    QTest::newRow("negative field") << 0 << -1 << QString();
    QTest::newRow("ubb e-mail open") << 1 << 5 << QStringLiteral("ubbMailOpen01");
    QTest::newRow("cust03 e-mail middle") << 5 << 6 << QStringLiteral("cust03MailOpen02");
    QTest::newRow("ezboard e-mail end") << 2 << 7 << QStringLiteral("ezMailClose01");
    QTest::newRow("field out of range") << 0 << 8 << QString();
}

void TestTemplateTable::settingsKeys()
{
    QFETCH(int, slot);
    QFETCH(int, field);
    QFETCH(QString, key);
    QCOMPARE(templateSettingsKey(slot, field), key);

    // Two fields sharing a key would overwrite each other on saving. In a set they would count
    // once, so 8 slots of 8 fields must give 64 different keys.
    QSet<QString> keys;
    for (int s = 0; s < templateSlotCount; ++s) {
        for (int f = 0; f < templateFieldCount; ++f)
            keys.insert(templateSettingsKey(s, f));
    }
    QCOMPARE(keys.size(), 64);
}

void TestTemplateTable::firstRunGivesDefaults()
{
    loadTemplates();

    const TemplateTable &table = templateTable();
    // Fields left out of the braces are empty, so this also checks that html has no e-mail form of
    // its own.
    QCOMPARE(table[0], (Template{QStringLiteral("html"), QStringLiteral("<a href='"), QStringLiteral("'>"),
                                 QStringLiteral("</a>"), QStringLiteral("mailto:")}));
    QCOMPARE(table[1], (Template{QStringLiteral("ubb"), QStringLiteral("[url="), QStringLiteral("]"),
                                 QStringLiteral("[/url]"), QStringLiteral("mailto:"), QStringLiteral("[email="),
                                 QStringLiteral("]"), QStringLiteral("[/email]")}));
    QCOMPARE(table[2], (Template{QStringLiteral("ezboard"), QStringLiteral("[link="), QStringLiteral("]"),
                                 QStringLiteral("[/link]"), QStringLiteral("mailto:")}));
    // The first custom slot holds Markdown, the others are free.
    QCOMPARE(table[3], (Template{QStringLiteral("markdown"), QStringLiteral("["), QStringLiteral("]("),
                                 QStringLiteral(")"), QString(), QStringLiteral("["), QStringLiteral("](mailto:"),
                                 QStringLiteral(")")}));
    for (int slot = 4; slot < templateSlotCount; ++slot)
        QCOMPARE(table[size_t(slot)], Template{});
    // Stops before slot 3: the default table leaves that slot empty, and Markdown is put there
    // only by loading a store without keys for it.
    for (int slot = 0; slot < 3; ++slot)
        QCOMPARE(table[size_t(slot)], defaultTemplateTable()[size_t(slot)]);

    QCOMPARE(formatSelectorEntries(),
             (QStringList{QStringLiteral("text"), QStringLiteral("html"), QStringLiteral("ubb"),
                          QStringLiteral("ezboard"), QStringLiteral("markdown")}));
    // Loading writes nothing.
    QVERIFY(settingsFile().allKeys().isEmpty());
}

// A store written before templates had an e-mail form of their own holds
// the first five fields of each slot only: its values load as they were, and
// the e-mail forms take their defaults (ubb's own, empty elsewhere, which
// writes an e-mail address in the template's web form as before).
void TestTemplateTable::storeWithoutEmailFormsLoads()
{
    // The awkward values differ from the defaults, so a field filled from the wrong source is
    // noticed.
    TemplateTable old = trickyTable();
    QSettings writer = settingsFile();
    for (int slot = 0; slot < templateSlotCount; ++slot) {
        for (int field = 0; field < 5; ++field)
            writer.setValue(dataSection + QLatin1Char('/') + templateSettingsKey(slot, field),
                            templateField(old[size_t(slot)], field));
    }
    // The values must be on disk before the store reads them.
    writer.sync();

    loadTemplates();
    const TemplateTable defaults = defaultTemplateTable();
    for (int slot = 0; slot < templateSlotCount; ++slot) {
        for (int field = 0; field < templateFieldCount; ++field) {
            // Fields 0 to 4 run from the name to MailCall01. For slot 3 the default table has
            // empty e-mail forms, so this also shows that its stored keys keep Markdown's forms
            // out.
            const QString expected = field < 5 ? templateField(old[size_t(slot)], field)
                                               : templateField(defaults[size_t(slot)], field);
            QCOMPARE(templateField(templateTable()[size_t(slot)], field), expected);
        }
    }
    // Fixed values, since the loop above takes its expectation from the same defaults that the
    // load uses.
    QCOMPARE(templateTable()[1].MailOpen01, QStringLiteral("[email="));
    QCOMPARE(templateTable()[0].MailOpen01, QString());
}

void TestTemplateTable::storedEmptyValueBeatsDefault()
{
    // What the editor leaves behind after the html name and the ubb opening
    // were cleared and saved.
    templateTable() = defaultTemplateTable();
    templateTable()[0].Name.clear();
    templateTable()[1].LinkOpen01.clear();
    saveTemplates();

    // Empties the shared table so that what is compared next can only come from the load.
    templateTable() = TemplateTable{};
    loadTemplates();
    QCOMPARE(templateTable()[0].Name, QString());
    QCOMPARE(templateTable()[0].LinkOpen01, QStringLiteral("<a href='"));
    QCOMPARE(templateTable()[1].Name, QStringLiteral("ubb"));
    QCOMPARE(templateTable()[1].LinkOpen01, QString());
    // The html entry is gone with its name, while ubb stays listed without its opening part.
    // Markdown is absent because the save wrote the keys of slot 3 too.
    QCOMPARE(formatSelectorEntries(), (QStringList{QStringLiteral("text"), QStringLiteral("ubb"),
                                                   QStringLiteral("ezboard")}));

    // The keys stay present with empty values.
    QSettings file = settingsFile();
    // Only contains() proves the key is there: value() on a missing key also turns into an empty
    // string.
    QVERIFY(file.contains(QStringLiteral("data/htmlName")));
    QCOMPARE(file.value(QStringLiteral("data/htmlName")).toString(), QString());
    QCOMPARE(readSetting(dataSection, QStringLiteral("htmlName"), QStringLiteral("<missing>")), QString());
    QCOMPARE(readSetting(dataSection, QStringLiteral("ubbLinkOpen01"), QStringLiteral("<missing>")), QString());

    // A key that is missing still gives its default, next to stored empties.
    QSettings writer = settingsFile();
    writer.remove(QStringLiteral("data/ezName"));
    writer.sync();
    templateTable() = TemplateTable{};
    loadTemplates();
    QCOMPARE(templateTable()[2].Name, QStringLiteral("ezboard"));
    QCOMPARE(templateTable()[0].Name, QString());
}

using StoredKeys = QMap<QString, QString>;

// The keys of a table as the editor saves them: every field of every slot,
// or (before templates had an e-mail form) the first five.
StoredKeys savedKeys(const TemplateTable &table, int fields)
{
    // The keys carry no group name; the test that writes them puts the data group in front.
    StoredKeys keys;
    for (int slot = 0; slot < templateSlotCount; ++slot) {
        for (int field = 0; field < fields; ++field)
            keys.insert(templateSettingsKey(slot, field), templateField(table[size_t(slot)], field));
    }
    return keys;
}

// A store that never held a key of the first custom slot gets Markdown
// there, after the built-in formats; one that held any key of it (the editor
// writes them all) keeps exactly what it holds, so nothing in the format list
// moves.
void TestTemplateTable::markdownOnlyWhereTheSlotWasNeverStored_data()
{
    QTest::addColumn<StoredKeys>("stored");
    QTest::addColumn<Template>("slot");
    QTest::addColumn<QStringList>("entries");
    const QStringList builtIn{QStringLiteral("text"), QStringLiteral("html"), QStringLiteral("ubb"),
                              QStringLiteral("ezboard")};
    QTest::newRow("new store") << StoredKeys{} << markdownTemplate()
                               << (builtIn + QStringList{QStringLiteral("markdown")});
    // Keys of other slots or other settings do not count as use of the first custom slot, so
    // Markdown still appears and the stored name HTML replaces html.
    QTest::newRow("other settings only")
        << StoredKeys{{QStringLiteral("lastConvert"), QStringLiteral("3")}, {QStringLiteral("htmlName"), QStringLiteral("HTML")}}
        << markdownTemplate()
        << QStringList{QStringLiteral("text"), QStringLiteral("HTML"), QStringLiteral("ubb"), QStringLiteral("ezboard"),
                       QStringLiteral("markdown")};
    QTest::newRow("editor saved, slot free") << savedKeys(defaultTemplateTable(), templateFieldCount) << Template{}
                                             << builtIn;
    // Here the slot's five keys are present but empty, which is enough to keep Markdown out.
    QTest::newRow("editor saved before e-mail forms")
        << savedKeys(defaultTemplateTable(), 5) << Template{} << builtIn;
    TemplateTable named = defaultTemplateTable();
    named[3].Name = QStringLiteral("mine");
    named[4].Name = QStringLiteral("other");
    QTest::newRow("user's own template there")
        << savedKeys(named, 5) << Template{QStringLiteral("mine")}
        << (builtIn + QStringList{QStringLiteral("mine"), QStringLiteral("other")});
    // One stored part blocks all of Markdown: the other fields come out empty rather than mixed
    // with its parts, and without a name the slot is not listed.
    QTest::newRow("one key of the slot")
        << StoredKeys{{QStringLiteral("cust01LinkOpen01"), QStringLiteral("[x=")}}
        << Template{QString(), QStringLiteral("[x=")} << builtIn;
}

void TestTemplateTable::markdownOnlyWhereTheSlotWasNeverStored()
{
    QFETCH(StoredKeys, stored);
    QFETCH(Template, slot);
    QFETCH(QStringList, entries);
    QSettings writer = settingsFile();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        writer.setValue(dataSection + QLatin1Char('/') + it.key(), it.value());
    writer.sync();

    loadTemplates();
    QCOMPARE(templateTable()[3], slot);
    QCOMPARE(formatSelectorEntries(), entries);
    // Loading writes nothing.
    QCOMPARE(settingsFile().allKeys().size(), stored.size());
}

void TestTemplateTable::markdownClearedInTheEditorStaysCleared()
{
    loadTemplates();
    QCOMPARE(templateTable()[3].Name, QStringLiteral("markdown"));
    // "del" on the row, then "Save and Close".
    templateTable()[3] = Template{};
    saveTemplates();
    templateTable() = TemplateTable{};
    loadTemplates();
    QCOMPARE(templateTable()[3], Template{});
    QVERIFY(!formatSelectorEntries().contains(QStringLiteral("markdown")));
}

void TestTemplateTable::selectorEntries_data()
{
    QTest::addColumn<TemplateTable>("table");
    QTest::addColumn<QStringList>("entries");

    const QString text = QStringLiteral("text");
    QTest::newRow("defaults") << defaultTemplateTable()
                              << QStringList{text, QStringLiteral("html"), QStringLiteral("ubb"),
                                             QStringLiteral("ezboard")};
    QTest::newRow("all empty") << TemplateTable{} << QStringList{text};
    QTest::newRow("slot order, gaps skipped")
        << tableNamed({QString(), QStringLiteral("b"), QString(), QStringLiteral("d"), QString(), QString(),
                       QString(), QStringLiteral("h")})
        << QStringList{text, QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("h")};
    // Entries are not merged by name: slots 4 and 6 repeat html and ubb and are listed again in
    // slot order.
    QTest::newRow("duplicates kept")
        << tableNamed({QStringLiteral("html"), QStringLiteral("ubb"), QStringLiteral("ezboard"), QString(),
                       QStringLiteral("html"), QString(), QStringLiteral("ubb"), QString()})
        << QStringList{text, QStringLiteral("html"), QStringLiteral("ubb"), QStringLiteral("ezboard"),
                       QStringLiteral("html"), QStringLiteral("ubb")};
    // The leading text entry is fixed and does not reserve its name, so a template called text
    // adds a second one.
    QTest::newRow("a name equal to text")
        << tableNamed({QStringLiteral("html"), QString(), QString(), QString(), QString(), QString(), QString(),
                       QStringLiteral("text")})
        << QStringList{text, QStringLiteral("html"), text};
    QTest::newRow("names kept as typed")
        << tableNamed({QStringLiteral(" spaced "), QStringLiteral("HTML"), QString::fromUtf8("中文")})
        << QStringList{text, QStringLiteral(" spaced "), QStringLiteral("HTML"), QString::fromUtf8("中文")};

    // Only the name decides: parts without a name are not listed, a name
    // without parts is.
    TemplateTable partsOnly = defaultTemplateTable();
    partsOnly[3] = {QString(), QStringLiteral("["), QStringLiteral("|"), QStringLiteral("]"), QStringLiteral("m:")};
    partsOnly[4].Name = QStringLiteral("plain");
    QTest::newRow("name decides")
        << partsOnly
        << QStringList{text, QStringLiteral("html"), QStringLiteral("ubb"), QStringLiteral("ezboard"),
                       QStringLiteral("plain")};
}

void TestTemplateTable::selectorEntries()
{
    QFETCH(TemplateTable, table);
    QFETCH(QStringList, entries);
    // The table is passed in directly; neither the file nor the shared table is set up for these
    // rows.
    QCOMPARE(formatSelectorEntries(table), entries);
}

void TestTemplateTable::saveThenLoadReproducesTable_data()
{
    QTest::addColumn<TemplateTable>("table");
    QTest::newRow("defaults") << defaultTemplateTable();
    QTest::newRow("every field empty") << TemplateTable{};
    QTest::newRow("awkward values") << trickyTable();
}

void TestTemplateTable::saveThenLoadReproducesTable()
{
    QFETCH(TemplateTable, table);

    // saveTemplates() takes no argument and writes the shared table, so the row's table is put
    // there first.
    templateTable() = table;
    int writes = 0;
    setSettingsWriteObserver([&writes](const QString &error) {
        // Inside the lambda a failed check returns from the lambda only. The write is then not
        // counted, and the comparison of the count below fails as well.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        ++writes;
    });
    saveTemplates();
    // The observer holds a reference to the local counter, so it must be removed before this
    // function returns.
    setSettingsWriteObserver({});
    // The whole table in one rewrite of the file.
    QCOMPARE(writes, 1);

    // All 64 keys are on disk, empty ones included, with the values as given.
    QSettings file = settingsFile();
    // Nothing may land outside the data group. Once that group is entered, the keys below are
    // looked up relative to it.
    QCOMPARE(file.childGroups(), QStringList{dataSection});
    file.beginGroup(dataSection);
    QCOMPARE(file.childKeys().size(), 64);
    for (int slot = 0; slot < templateSlotCount; ++slot) {
        for (int field = 0; field < templateFieldCount; ++field) {
            const QString key = templateSettingsKey(slot, field);
            // Checked before the value, because a missing key would pass as an empty field.
            QVERIFY2(file.contains(key), qPrintable(key));
            QCOMPARE(file.value(key).toString(), templateField(table[size_t(slot)], field));
        }
    }

    // Fills the table with other content, so the load has to overwrite it. If empty stored values
    // were skipped, the row with every field empty would still show html in slot 0 and the
    // left-over name in slot 5.
    templateTable() = defaultTemplateTable();
    templateTable()[5].Name = QStringLiteral("left over");
    loadTemplates();
    QCOMPARE(templateTable(), table);
}

// The test class is declared in this source file, so the moc output has to be included here for
// its Q_OBJECT code to be built.
QUORVANT_TEST_GUILESS_MAIN(TestTemplateTable)
#include "test_template_table.moc"
