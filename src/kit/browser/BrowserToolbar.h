#pragma once

#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineView;
class QWidget;

// One control of a browser's toolbar as a window designs it: its name, its
// caption, its place in twips and its tool tip (none when empty).
struct BrowserControlDesign
{
    const char *name = "";
    const char *caption = "";
    QRect twips;
    const char *toolTip = "";
};

// A browser window's address label and box, "Go" and the four navigation
// buttons, as that window lays them out.
struct BrowserToolbarDesign
{
    BrowserControlDesign label;
    // The label's alignment; the toolkit's when none is given.
    Qt::Alignment labelAlignment = {};
    // The caption is unused; the box's accessible name is "URL".
    BrowserControlDesign address;
    BrowserControlDesign go;
    BrowserControlDesign back;
    BrowserControlDesign forward;
    BrowserControlDesign stop;
    BrowserControlDesign refresh;
    // The navigation buttons show the style's arrows, stop and reload
    // pictures beside their captions.
    bool icons = false;
    // How the address box writes the page's address once a load ends.
    QUrl::FormattingOptions addressFormat = QUrl::PrettyDecoded;
    // The address box also follows a title that changes.
    bool followTitle = false;
};

// Builds a browser's toolbar on its parent in the design's order (label,
// box, Go, Back, Forward, Stop, Refresh), so the focus moves through them as
// the window was designed. drive() then ties it to the page's view.
class BrowserToolbar
{
public:
    BrowserToolbar(QWidget *parent, const BrowserToolbarDesign &design);

    // Back, Forward, Stop and Refresh act on the view; the address box
    // follows the view's page as designed. "Go" and Enter in the box hand the
    // box's text to go.
    void drive(QWebEngineView *view, std::function<void(const QString &address)> go);

    QLabel *label = nullptr;
    QLineEdit *address = nullptr;
    QPushButton *goButton = nullptr;
    QPushButton *back = nullptr;
    QPushButton *forward = nullptr;
    QPushButton *stop = nullptr;
    QPushButton *refresh = nullptr;

private:
    QUrl::FormattingOptions m_addressFormat;
    bool m_followTitle;
};
