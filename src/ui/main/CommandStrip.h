#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// The strip along the top of the main window: "Auto-Insert", the format
// selector ("as" …), the picture buttons Preview, Copy, Save, Load and
// Options, and "Visit". Its controls stand on the window's client area in the
// order Tab visits them; the window connects what each button does.
class CommandStrip : public QObject
{
    Q_OBJECT
public:
    enum class Button { AutoInsert, Preview, Copy, Save, Load, Options, Visit };

    explicit CommandStrip(QWidget *client);

    // What the selector shows: a format's name or what the user typed.
    QString format() const;
    // The selector's list position; -1 when it shows a typed text.
    int selectorListIndex() const;
    // Refills the selector; its first entry ("text") selected.
    void setFormats(const QStringList &entries);
    // The format the settings kept ("lastConvert"), as far as it is listed.
    void restoreFormat(const QString &stored);
    // "Visit " and the product's web address.
    void setWebAddress(const QString &address);
    // The window's layout: the width of "Visit", in pixels.
    void layOut(int visitWidth);

    // Runs `command` (a slot of `receiver`, or a function) when the button
    // is clicked.
    template <typename Receiver, typename Command>
    void onClick(Button which, const Receiver *receiver, Command &&command,
                 Qt::ConnectionType type = Qt::AutoConnection)
    {
        connect(button(which), &QAbstractButton::clicked, receiver, std::forward<Command>(command), type);
    }
    // As a click on the button (the menu items that duplicate one).
    void press(Button button);

Q_SIGNALS:
    // The selector shows another format or text.
    void formatChanged();

private:
    QAbstractButton *button(Button button) const;

    QPushButton *cmdMessage = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cmbConvert = nullptr;
    QToolButton *cmdPreview = nullptr;
    QToolButton *cmdCopy = nullptr;
    QToolButton *cmdSave = nullptr;
    QToolButton *cmdLoad = nullptr;
    QToolButton *cmdOptions = nullptr;
    QToolButton *Command1 = nullptr;
};
