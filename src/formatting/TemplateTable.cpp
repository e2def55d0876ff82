/*
 * Keeps the link templates in one process-wide table and moves them to and from the settings
 * store. Slots and fields are addressed by index, and the two name arrays turn an index pair into
 * a settings key. loadTemplates has to run before the shared table is of use, as it starts with
 * empty entries; saveTemplates writes back whatever the table then holds. The selector list and
 * the lookup by name read the same table unless given another.
 */
#include "formatting/TemplateTable.h"

#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"

namespace {

// The built-in ezboard slot keeps its short prefix "ez", not its name.
constexpr std::array<const char *, templateSlotCount> slotPrefixes = {
    "html", "ubb", "ez", "cust01", "cust02", "cust03", "cust04", "cust05"};

// The position here is the field index, so the order must match the switches in fieldPointer and
// templateField. These texts are part of the stored keys: changing one makes values saved under
// the old key unreachable.
constexpr std::array<const char *, templateFieldCount> fieldSuffixes = {
    "Name", "LinkOpen01", "LinkOpen02", "LinkClose01", "MailCall01", "MailOpen01", "MailOpen02", "MailClose01"};

// Null for an index out of range, which setTemplateField relies on to ignore such a write.
QString *fieldPointer(Template &entry, int field)
{
    switch (field) {
    case 0: return &entry.Name;
    case 1: return &entry.LinkOpen01;
    case 2: return &entry.LinkOpen02;
    case 3: return &entry.LinkClose01;
    case 4: return &entry.MailCall01;
    case 5: return &entry.MailOpen01;
    case 6: return &entry.MailOpen02;
    case 7: return &entry.MailClose01;
    default: return nullptr;
    }
}

} // namespace

TemplateTable &templateTable()
{
    static TemplateTable table;
    return table;
}

TemplateTable defaultTemplateTable()
{
    TemplateTable table;
    // Entries listing only five values leave the three e-mail parts empty, and slots 3 to 7 are
    // not assigned at all, so they stay free.
    table[0] = {QStringLiteral("html"), QStringLiteral("<a href='"), QStringLiteral("'>"),
                QStringLiteral("</a>"), QStringLiteral("mailto:")};
    table[1] = {QStringLiteral("ubb"), QStringLiteral("[url="), QStringLiteral("]"),
                QStringLiteral("[/url]"), QStringLiteral("mailto:"), QStringLiteral("[email="),
                QStringLiteral("]"), QStringLiteral("[/email]")};
    table[2] = {QStringLiteral("ezboard"), QStringLiteral("[link="), QStringLiteral("]"),
                QStringLiteral("[/link]"), QStringLiteral("mailto:")};
    return table;
}

Template markdownTemplate()
{
    // MailCall01 is empty because the e-mail form carries its own "mailto:" in the middle part.
    return {QStringLiteral("markdown"), QStringLiteral("["), QStringLiteral("]("), QStringLiteral(")"), QString(),
            QStringLiteral("["), QStringLiteral("](mailto:"), QStringLiteral(")")};
}

QString templateSettingsKey(int slot, int field)
{
    if (slot < 0 || slot >= templateSlotCount || field < 0 || field >= templateFieldCount)
        return {};
    return QLatin1String(slotPrefixes[size_t(slot)]) + QLatin1String(fieldSuffixes[size_t(field)]);
}

QString templateField(const Template &entry, int field)
{
    switch (field) {
    case 0: return entry.Name;
    case 1: return entry.LinkOpen01;
    case 2: return entry.LinkOpen02;
    case 3: return entry.LinkClose01;
    case 4: return entry.MailCall01;
    case 5: return entry.MailOpen01;
    case 6: return entry.MailOpen02;
    case 7: return entry.MailClose01;
    default: return {};
    }
}

void setTemplateField(Template &entry, int field, const QString &value)
{
    if (QString *target = fieldPointer(entry, field))
        *target = value;
}

void loadTemplates()
{
    TemplateTable defaults = defaultTemplateTable();
    bool markdownSlotStored = false;
    // One stored key is enough to count the slot as saved, even if its value is empty. Without
    // this test a user who cleared the slot would get Markdown back at the next start.
    for (int field = 0; field < templateFieldCount; ++field)
        markdownSlotStored = markdownSlotStored
            || hasSetting(SettingsKeys::dataSection, templateSettingsKey(markdownSlot, field));
    // Must come before the loop below, which takes its fallback values from this local copy.
    if (!markdownSlotStored)
        defaults[size_t(markdownSlot)] = markdownTemplate();
    TemplateTable &table = templateTable();
    for (int slot = 0; slot < templateSlotCount; ++slot) {
        for (int field = 0; field < templateFieldCount; ++field) {
            // Every field is overwritten, so loading again discards changes to the table that were
            // not saved.
            setTemplateField(table[size_t(slot)], field,
                             readSetting(SettingsKeys::dataSection, templateSettingsKey(slot, field),
                                         templateField(defaults[size_t(slot)], field)));
        }
    }
}

void saveTemplates()
{
    // One rewrite of the settings file for all of them: a program ended in
    // the middle never leaves half of the table saved.
    const TemplateTable &table = templateTable();
    QList<SettingValue> values;
    for (int slot = 0; slot < templateSlotCount; ++slot) {
        for (int field = 0; field < templateFieldCount; ++field) {
            // Empty values are written too: a key left out would bring the default back on the
            // next load.
            values.append({SettingsKeys::dataSection, templateSettingsKey(slot, field),
                           templateField(table[size_t(slot)], field)});
        }
    }
    writeSettings(values);
}

QStringList formatSelectorEntries(const TemplateTable &table)
{
    // Free slots are skipped, so an entry's position does not tell its slot: with slot 1 cleared,
    // "ezboard" of slot 2 moves from entry 3 to entry 2. Go from entry to slot by name, through
    // templateSlotNamed.
    QStringList entries{QStringLiteral("text")};
    for (const Template &entry : table) {
        if (!entry.Name.isEmpty())
            entries.append(entry.Name);
    }
    return entries;
}

int templateSlotNamed(const QString &name, const TemplateTable &table)
{
    // An empty name marks a free slot: it names nothing, so an empty selector
    // text converts nothing (rather than writing every address twice with a
    // free slot's empty parts).
    if (name.isEmpty())
        return -1;
    // With duplicate names the lowest slot wins, and the later one cannot be reached by name.
    for (int slot = 0; slot < templateSlotCount; ++slot) {
        if (table[size_t(slot)].Name == name)
            return slot;
    }
    return -1;
}
