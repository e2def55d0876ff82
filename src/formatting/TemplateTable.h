#pragma once

#include <QString>
#include <QStringList>

#include <array>

// How one markup dialect writes a link. A web address U is written as
// LinkOpen01 U LinkOpen02 U LinkClose01, an e-mail address A as
// MailOpen01 A MailOpen02 A MailClose01, or, while those three are all empty,
// as LinkOpen01 MailCall01 A LinkOpen02 A LinkClose01. An empty Name marks a
// free slot.
struct Template {
    QString Name;
    QString LinkOpen01;
    QString LinkOpen02;
    QString LinkClose01;
    QString MailCall01;
    QString MailOpen01 = {};
    QString MailOpen02 = {};
    QString MailClose01 = {};

    friend bool operator==(const Template &, const Template &) = default;
};

// Slots: html, ubb, ez, cust01..cust05. The slot order is the editor's row
// order and the order in which names are matched.
inline constexpr int templateSlotCount = 8;
// Fields in the order Name, LinkOpen01, LinkOpen02, LinkClose01, MailCall01,
// MailOpen01, MailOpen02, MailClose01: the order of the settings keys and of
// the editor's columns.
inline constexpr int templateFieldCount = 8;

using TemplateTable = std::array<Template, templateSlotCount>;

// The one process-wide table (starts empty; loadTemplates fills it).
TemplateTable &templateTable();

// The built-in dialects and five empty custom slots. Of the built-in ones
// only ubb has an e-mail form of its own ([email=A]A[/email], which BBCode
// forums show as a mail link); html and ezboard write theirs with mailto: in
// their web form.
TemplateTable defaultTemplateTable();

// Markdown ([U](U), and [A](mailto:A) in its e-mail form), which the first
// custom slot holds for a user whose settings never held that slot: a new
// user, or one who never saved the template editor. Once the editor was
// saved (it writes every key), the slot is what was saved, empty included.
inline constexpr int markdownSlot = 3;
Template markdownTemplate();

// The settings key of one field of one slot, e.g. (2, 0) -> "ezName",
// (3, 4) -> "cust01MailCall01", (1, 5) -> "ubbMailOpen01". Empty for a slot
// or field out of range.
QString templateSettingsKey(int slot, int field);

// Field access by index (field order as above), for the editor's grid.
// An index out of range reads as empty and is ignored on write.
QString templateField(const Template &entry, int field);
void setTemplateField(Template &entry, int field, const QString &value);

// Fills templateTable() from section "data" of the settings store. A missing
// key gives the slot's default; a key stored with an empty value stays empty,
// so a cleared built-in template stays cleared. The first custom slot is
// markdownTemplate() while the store holds none of its keys.
void loadTemplates();

// Writes all 64 keys of templateTable() to section "data", empty values
// included, in one rewrite of the settings file.
void saveTemplates();

// What the format selector lists, top to bottom: "text", then the non-empty
// names in slot order. Names are kept as they are: duplicates, and a name
// equal to "text", give repeated entries.
QStringList formatSelectorEntries(const TemplateTable &table = templateTable());

// The first slot, in slot order, whose name equals name exactly (letter case
// significant). -1 when none does, and always for an empty name: a free slot
// is never matched.
int templateSlotNamed(const QString &name, const TemplateTable &table = templateTable());
