/*
 * Builds a browser window's toolbar from a design and then wires it to a web view. The constructor
 * only creates the widgets on the parent, which owns them; until drive is called the buttons do
 * nothing. After that, the navigation buttons go straight to the view, typed addresses go to the
 * caller's function, and the view's signals write the address back into the box.
 */
#include "kit/browser/BrowserToolbar.h"

#include "kit/widgets/Controls.h"
#include "kit/widgets/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QWebEngineView>

namespace {

QRect pixels(const QRect &twips)
{
    return twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
}

QPushButton *makeToolbarButton(QWidget *parent, const BrowserControlDesign &design)
{
    return makeButton(parent, design.name, design.caption, pixels(design.twips), design.toolTip);
}

} // namespace

BrowserToolbar::BrowserToolbar(QWidget *parent, const BrowserToolbarDesign &design)
    : m_addressFormat(design.addressFormat)
    , m_followTitle(design.followTitle)
{
    label = makeLabel(parent, design.label.name, design.label.caption, pixels(design.label.twips),
                      design.labelAlignment);

    address = new QLineEdit(parent);
    address->setObjectName(QString::fromLatin1(design.address.name));
    address->setAccessibleName(QStringLiteral("URL"));
    address->setGeometry(pixels(design.address.twips));
    // Lets a mnemonic in the label's caption move the focus to the address box.
    label->setBuddy(address);

    goButton = makeToolbarButton(parent, design.go);
    back = makeToolbarButton(parent, design.back);
    forward = makeToolbarButton(parent, design.forward);
    stop = makeToolbarButton(parent, design.stop);
    refresh = makeToolbarButton(parent, design.refresh);
    if (design.icons) {
        QStyle *style = parent->style();
        back->setIcon(style->standardIcon(QStyle::SP_ArrowBack));
        forward->setIcon(style->standardIcon(QStyle::SP_ArrowForward));
        stop->setIcon(style->standardIcon(QStyle::SP_BrowserStop));
        refresh->setIcon(style->standardIcon(QStyle::SP_BrowserReload));
    }
}

void BrowserToolbar::drive(QWebEngineView *view, std::function<void(const QString &address)> go)
{
    // The lambdas capture this pointer and copies, not the toolbar object, so they do not depend
    // on how long that object lives. With the box as context, the connections end when it is
    // destroyed. Call drive once per toolbar: a second call would connect everything again, and
    // one click would run go twice.
    QLineEdit *box = address;
    auto enter = [box, go] { go(box->text()); };
    QObject::connect(goButton, &QPushButton::clicked, box, enter);
    QObject::connect(box, &QLineEdit::returnPressed, box, enter);
    // The browser reports nothing the user needs to see when there is no
    // earlier page, nothing to stop or nothing to reload.
    QObject::connect(back, &QPushButton::clicked, view, &QWebEngineView::back);
    QObject::connect(forward, &QPushButton::clicked, view, &QWebEngineView::forward);
    QObject::connect(stop, &QPushButton::clicked, view, &QWebEngineView::stop);
    QObject::connect(refresh, &QPushButton::clicked, view, &QWebEngineView::reload);

    const QUrl::FormattingOptions format = m_addressFormat;
    // Replaces whatever the box holds, including text the user is typing when the load ends.
    auto follow = [box, view, format] { box->setText(view->url().toString(format)); };
    QObject::connect(view, &QWebEngineView::loadFinished, box, follow);
    if (m_followTitle)
        QObject::connect(view, &QWebEngineView::titleChanged, box, follow);
}
