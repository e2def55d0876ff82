#pragma once

#include "formatting/TemplateTable.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Custom Message Templates": the eight templates as a grid of eight rows.
// Rows 0 to 2 (the built-in dialects) are locked until "Enable changing of
// default templates" is ticked, and their names stay locked even then. The
// boxes are a working copy: the template table changes only with "Save and
// Close", which hides the window (it keeps its state); the close box
// destroys it, discarding the edits.
class frmCustom : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowCount = templateSlotCount;
    static constexpr int builtInRowCount = 3;
    using TextColumn = std::array<QLineEdit *, rowCount>;

    explicit frmCustom(QWidget *parent = nullptr);

    // Copies the template table into the grid.
    void fillTemplateRows();
    // Copies the grid into the template table, then says templatesChanged.
    void storeTemplateRows();

    QLabel *Label6 = nullptr;
    // Column headers "Name" ... "Email" (Label1 ... Label5), "Email Open",
    // "Email Middle", "Email End" (Label15 ... Label17) and the row numbers
    // "1" ... "8" (Label7 ... Label14).
    std::array<QLabel *, templateFieldCount> columnHeaders{};
    std::array<QLabel *, rowCount> rowNumbers{};
    TextColumn txtName{};
    TextColumn txtLinkOpen01{};
    TextColumn txtLinkOpen02{};
    TextColumn txtLinkClose{};
    TextColumn txtMailCall{};
    TextColumn txtMailOpen01{};
    TextColumn txtMailOpen02{};
    TextColumn txtMailClose{};
    std::array<QPushButton *, rowCount> cmdDel{};
    QCheckBox *Check1 = nullptr;
    // "Also link https:// addresses": shown as stored, stored by "Save and
    // Close" like the grid.
    QCheckBox *chkLinkHttps = nullptr;
    QPushButton *Command1 = nullptr;
    // "Cancel": closes the window discarding the edits, as Esc and the close
    // box do. Enter anywhere but on another button is "Save and Close".
    QPushButton *cmdCancel = nullptr;

    // The grid's column for a template field (Name, LinkOpen01, LinkOpen02,
    // LinkClose01, MailCall01, MailOpen01, MailOpen02, MailClose01).
    TextColumn &column(int field);

public Q_SLOTS:
    // Unlocks (ticked) or locks (cleared) the link boxes and "del" of the
    // built-in rows; their names stay locked.
    void Check1Click();
    // Empties the eight boxes of the row.
    void cmdDelClick(int index);
    // "Save and Close": stores the rows, saves the 64 settings and the https
    // box, hides.
    void Command1Click();

Q_SIGNALS:
    // The template table has been changed: the format selector is refilled.
    void templatesChanged();

private:
    void setBuiltInRowsEnabled(bool enabled);
};
