#include <QApplication>

#include "TestMain.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinnedLabel.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <cmath>
#include <memory>

class TestSkin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void applySkinColoursControls_data();
    void applySkinColoursControls();
    void applySkinLeavesOtherControls_data();
    void applySkinLeavesOtherControls();
    void twinsCoverPlainLabels();
    void twinsFollowTheirLabel();
    void twinsAreReadOnce();
    void alwaysOnTopKeepsGeometry_data();
    void alwaysOnTopKeepsGeometry();
    void engineStartsAndStops();
    void skinFollowsTheDesktopsColourScheme_data();
    void skinFollowsTheDesktopsColourScheme();

private:
    // A window holding one control of every kind the skin knows about.
    std::unique_ptr<QWidget> makeControlWindow();
};

// The window is returned unshown and owns its children, so a test must keep the pointer alive
// while it uses a control. Tests fetch controls by the object names given here, which must match
// the names in the data rows.
std::unique_ptr<QWidget> TestSkin::makeControlWindow()
{
    auto window = std::make_unique<QWidget>();
    // The two buttons and the line edit are children of this group box, not of the window, so
    // colouring them requires applySkin to reach nested widgets.
    auto *frame = new QGroupBox(QStringLiteral("Message Editor"), window.get());
    frame->setObjectName(QStringLiteral("frame"));
    // Only sets the name; the parent has already been given to each constructor.
    auto add = [&](QWidget *w, const char *name) { w->setObjectName(QLatin1String(name)); };
    add(new QPushButton(QStringLiteral("Go"), frame), "button");
    add(new QToolButton(frame), "pictureButton");
    add(new QLineEdit(frame), "lineEdit");
    add(new QPlainTextEdit(window.get()), "plainTextEdit");
    add(new QTextEdit(window.get()), "textEdit");
    add(new QComboBox(window.get()), "comboBox");
    add(new QListWidget(window.get()), "listWidget");
    auto *picture = new QLabel(window.get());
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    // The pixmap is what separates this label from "plainLabel": one is expected to get the
    // picture background, the other to stay untouched.
    picture->setPixmap(pixmap);
    add(picture, "pictureLabel");
    auto *marked = new QWidget(window.get());
    // A bare QWidget is coloured like a picture only because of this dynamic property;
    // "plainWidget" below lacks it and must keep its palette.
    marked->setProperty("skinPicture", true);
    add(marked, "markedPicture");
    add(new QLabel(QStringLiteral("Subject:"), window.get()), "plainLabel");
    add(new QCheckBox(QStringLiteral("No Popups"), window.get()), "checkBox");
    add(new QTabBar(window.get()), "tabBar");
    add(new QStatusBar(window.get()), "statusBar");
    add(new QWidget(window.get()), "plainWidget");
    auto *twin = new SkinnedLabel(window.get());
    add(twin, "twin");
    return window;
}

void TestSkin::applySkinColoursControls_data()
{
    QTest::addColumn<QString>("name");
    // The role is stored as an int and cast back in the test. It also selects the expected colour:
    // Window means the picture background, other roles the control background.
    QTest::addColumn<int>("backgroundRole");
    QTest::addColumn<bool>("hasText");

    QTest::newRow("button") << "button" << int(QPalette::Button) << false;
    QTest::newRow("picture button") << "pictureButton" << int(QPalette::Button) << false;
    QTest::newRow("line edit in a frame") << "lineEdit" << int(QPalette::Base) << true;
    QTest::newRow("plain text edit") << "plainTextEdit" << int(QPalette::Base) << true;
    QTest::newRow("text edit") << "textEdit" << int(QPalette::Base) << true;
    QTest::newRow("combo box") << "comboBox" << int(QPalette::Base) << true;
    QTest::newRow("list widget") << "listWidget" << int(QPalette::Base) << true;
    QTest::newRow("picture label") << "pictureLabel" << int(QPalette::Window) << false;
    QTest::newRow("marked picture") << "markedPicture" << int(QPalette::Window) << false;
}

void TestSkin::applySkinColoursControls()
{
    QFETCH(QString, name);
    QFETCH(int, backgroundRole);
    QFETCH(bool, hasText);

    auto window = makeControlWindow();
    applySkin(window.get());
    const SkinColours colours = skinColours();
    QWidget *w = window->findChild<QWidget *>(name);
    QVERIFY(w);

    const QColor expectedBackground = backgroundRole == QPalette::Window ? colours.pictureBackground
                                                                          : colours.controlBackground;
    // Active and inactive colours are separate palette entries, so checking one would miss a
    // control that changes colour when its window loses focus.
    QCOMPARE(w->palette().color(QPalette::Active, QPalette::ColorRole(backgroundRole)), expectedBackground);
    QCOMPARE(w->palette().color(QPalette::Inactive, QPalette::ColorRole(backgroundRole)), expectedBackground);
    if (hasText)
        QCOMPARE(w->palette().color(QPalette::Active, QPalette::Text), colours.controlText);
    // A plain child widget does not paint its Window colour unless autoFillBackground is set, so
    // the palette entry alone would have no visible effect.
    if (backgroundRole == QPalette::Window)
        QVERIFY(w->autoFillBackground());
}

void TestSkin::applySkinLeavesOtherControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain label") << "plainLabel";
    // The frame itself must stay unchanged even though controls inside it are coloured.
    QTest::newRow("frame") << "frame";
    QTest::newRow("check box") << "checkBox";
    QTest::newRow("tab bar") << "tabBar";
    QTest::newRow("status bar") << "statusBar";
    QTest::newRow("plain widget") << "plainWidget";
    QTest::newRow("skinned label") << "twin";
}

void TestSkin::applySkinLeavesOtherControls()
{
    QFETCH(QString, name);
    auto window = makeControlWindow();
    QWidget *w = window->findChild<QWidget *>(name);
    QVERIFY(w);
    // Both values are read before applySkin, as they are the reference for the comparisons after
    // it.
    const QPalette before = w->palette();
    const bool autoFillBefore = w->autoFillBackground();

    applySkin(window.get());

    // Qt sets this attribute when a palette is assigned to the widget itself, so the check catches
    // an assignment even if its colours equal the old ones.
    QVERIFY(!w->testAttribute(Qt::WA_SetPalette));
    QCOMPARE(w->palette(), before);
    QCOMPARE(w->autoFillBackground(), autoFillBefore);
    // The skin colours differ from every default, so a coloured widget would show.
    QVERIFY(w->palette().color(QPalette::Base) != skinColours().controlBackground);
}

void TestSkin::twinsCoverPlainLabels()
{
    QWidget window;
    window.resize(600, 400);
    auto *as = new QLabel(QStringLiteral("as"), &window);
    as->setGeometry(10, 10, 30, 17);
    auto *subject = new QLabel(QStringLiteral("Subject:"), &window);
    subject->setGeometry(10, 40, 60, 17);
    // A font unlike the default makes the later font comparison meaningful; with default fonts it
    // would pass even if nothing were copied.
    QFont bold = subject->font();
    bold.setBold(true);
    bold.setPointSize(13);
    subject->setFont(bold);
    auto *editor = new QGroupBox(QStringLiteral("Message Editor"), &window);
    editor->setGeometry(0, 80, 300, 200);
    auto *message = new QLabel(QStringLiteral("Message:"), editor);
    message->setGeometry(8, 20, 60, 17);
    auto *browser = new QGroupBox(QStringLiteral("Browser"), &window);
    browser->setGeometry(300, 80, 300, 200);
    // A skinned label by design: a window names those "SkinLabel<n>".
    auto *designed = new QLabel(QStringLiteral("Username:"), editor);
    // This label must get no twin, and its number decides where the new names start: 4 is the
    // highest in use, so the twins begin at SkinLabel5.
    designed->setObjectName(QStringLiteral("SkinLabel4"));
    auto *url = new QLabel(QStringLiteral("URL:"), browser);
    url->setGeometry(8, 20, 40, 17);
    // Hidden explicitly before the twins are made, to check that a twin takes over the hidden
    // state of its label.
    url->setVisible(false);
    // The caption runs under its edit box: the twin must not cover the box.
    auto *address = new QLineEdit(browser);
    // The caption spans x 8 to 47 and the box starts at 36, so they overlap by 12 pixels and the
    // stacking order decides which is seen.
    address->setGeometry(36, 18, 200, 21);
    // Not plain labels: a picture, a status panel, an existing twin.
    auto *picture = new QLabel(&window);
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::blue);
    picture->setPixmap(pixmap);
    auto *status = new QStatusBar(&window);
    status->addWidget(new QLabel(QStringLiteral("Complete"), status));
    // Made by hand and covering no label, so coveredLabel() is null and the filter below drops it.
    new SkinnedLabel(&window);

    addSkinnedLabels(&window);

    QList<SkinnedLabel *> twins;
    for (SkinnedLabel *twin : window.findChildren<SkinnedLabel *>()) {
        if (twin->coveredLabel())
            twins << twin;
    }
    // One each for as, subject, message and url.
    QCOMPARE(twins.size(), 4);

    for (QLabel *label : {as, subject, message, url}) {
        SkinnedLabel *twin = nullptr;
        for (SkinnedLabel *t : twins) {
            if (t->coveredLabel() == label)
                twin = t;
        }
        QVERIFY2(twin, qPrintable(label->text()));
        QCOMPARE(twin->parentWidget(), label->parentWidget());
        QCOMPARE(twin->geometry(), label->geometry());
        QCOMPARE(twin->font(), label->font());
        QCOMPARE(twin->text(), label->text());
        // The window is not shown yet, so isVisible() would be false for both widgets whatever
        // their own state; isHidden() tells them apart.
        QCOMPARE(twin->isHidden(), label->isHidden());
        QVERIFY(twin->objectName().startsWith(QLatin1String("SkinLabel")));
        // Directly above the label in the parent's stacking order.
        const QObjectList siblings = label->parentWidget()->children();
        // QWidget keeps children() in stacking order, later entries on top. Index + 1 therefore
        // means nothing lies between label and twin.
        QCOMPARE(siblings.indexOf(twin), siblings.indexOf(label) + 1);
    }
    // Numbered on from the highest skinned label of the window.
    QStringList names;
    for (SkinnedLabel *twin : twins)
        names << twin->objectName();
    // findChildren order need not follow the numbering, so the names are sorted. Sorting as text
    // works while the numbers have one digit; "SkinLabel10" would come before "SkinLabel5".
    names.sort();
    QCOMPARE(names, QStringList({QStringLiteral("SkinLabel5"), QStringLiteral("SkinLabel6"), QStringLiteral("SkinLabel7"), QStringLiteral("SkinLabel8")}));

    const QObjectList browserChildren = browser->children();
    // The twin takes the place right after url, so the edit box must come later still to remain on
    // top of it.
    QVERIFY(browserChildren.indexOf(address) > browserChildren.indexOf(url) + 1);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!twins.isEmpty());
    // With the window on screen, the twin of the hidden url label is the one that must stay
    // invisible.
    for (SkinnedLabel *twin : twins)
        QCOMPARE(twin->isVisible(), twin->coveredLabel() != url);

    // A second call finds nothing new to cover.
    addSkinnedLabels(&window);
    // Four twins plus the handmade one; a repeated call that covered labels again would raise the
    // count.
    QCOMPARE(window.findChildren<SkinnedLabel *>().size(), 5);
}

// Each check comes straight after its change, with no event loop run in between, so the twin has
// to follow its label synchronously. The window is shown first because isVisible() on a child also
// depends on its parents.
void TestSkin::twinsFollowTheirLabel()
{
    QWidget window;
    auto *label = new QLabel(QStringLiteral("URL:"), &window);
    label->setGeometry(5, 5, 40, 17);
    addSkinnedLabels(&window);
    auto *twin = window.findChild<SkinnedLabel *>();
    QVERIFY(twin);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    label->setGeometry(50, 60, 70, 20);
    QCOMPARE(twin->geometry(), QRect(50, 60, 70, 20));
    label->hide();
    QVERIFY(!twin->isVisible());
    label->show();
    QVERIFY(twin->isVisible());
    QFont big = label->font();
    big.setPointSize(20);
    label->setFont(big);
    QCOMPARE(twin->font().pointSize(), 20);
}

// Label and twin carry the same text, so a screen reader would announce it twice unless the
// covered label drops out of the accessible tree. The test checks that the label turns invisible
// and nameless there while the twin carries the name.
void TestSkin::twinsAreReadOnce()
{
    QWidget window;
    auto *label = new QLabel(QStringLiteral("Subject:"), &window);
    // An interface made before the twin exists must not survive it.
    QAccessibleInterface *early = QAccessible::queryAccessibleInterface(label);
    QVERIFY(early);
    QCOMPARE(early->text(QAccessible::Name), QStringLiteral("Subject:"));

    addSkinnedLabels(&window);
    auto *twin = window.findChild<SkinnedLabel *>();
    QVERIFY(twin);
    QCOMPARE(twin->accessibleName(), QStringLiteral("Subject:"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Queried again instead of reusing the early pointer: Qt caches interfaces per object, and the
    // early one may have been deleted when the twin was added.
    QAccessibleInterface *covered = QAccessible::queryAccessibleInterface(label);
    QVERIFY(covered);
    // The label widget was not hidden by the test, so this state has to come from the skin's
    // handling of covered labels.
    QVERIFY(covered->state().invisible);
    QVERIFY(covered->text(QAccessible::Name).isEmpty());

    QAccessibleInterface *twinInterface = QAccessible::queryAccessibleInterface(twin);
    QVERIFY(twinInterface);
    QVERIFY(!twinInterface->state().invisible);
    QCOMPARE(twinInterface->text(QAccessible::Name), QStringLiteral("Subject:"));
}

void TestSkin::alwaysOnTopKeepsGeometry_data()
{
    // Both cases matter because changing window flags in Qt can hide a visible window: a shown one
    // must end up shown again, and an unshown one must not pop up.
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown window") << true;
    QTest::newRow("window not shown yet") << false;
}

void TestSkin::alwaysOnTopKeepsGeometry()
{
    QFETCH(bool, shown);
    QWidget window;
    window.setGeometry(120, 90, 333, 222);
    if (shown) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Read after exposure, since a window manager may move or resize the window while mapping it.
    const QRect before = window.geometry();

    setAlwaysOnTop(&window, true);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(window.geometry(), before);
    QCOMPARE(window.isVisible(), shown);
    // The attribute must not be left set on the window, or later shows would not activate it.
    QVERIFY(!window.testAttribute(Qt::WA_ShowWithoutActivating));
    if (shown) {
        // Waits for the window to be exposed again before the second geometry check, which catches
        // a shift that only appears once it is back on screen. The native flag is checked here
        // because an unshown window may have no windowHandle().
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), before);
        QVERIFY(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // Clearing the flag must keep position and visibility just as setting it did, so the same
    // checks are repeated.
    setAlwaysOnTop(&window, false);
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(window.geometry(), before);
    QCOMPARE(window.isVisible(), shown);
    if (shown) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), before);
        QVERIFY(!window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    }
}

void TestSkin::engineStartsAndStops()
{
    // Start from a style other than the skin's, as on a desktop with its own.
    QApplication::setStyle(QStringLiteral("Windows"));
    // The name is kept rather than the style pointer, because QApplication deletes the old style
    // when another one is set.
    const QString styleBefore = QApplication::style()->name();
    QCOMPARE(styleBefore.toLower(), QStringLiteral("windows"));
    const QPalette paletteBefore = QApplication::palette();
    const QString sheetBefore = qApp->styleSheet();

    startSkinEngine();
    QVERIFY(skinEngineRunning());
    QCOMPARE(QApplication::palette().color(QPalette::Button), skinColours().controlBackground);
    // Saved so that the sheet can be removed for the base style check and put back before the
    // engine is stopped.
    const QString sheet = qApp->styleSheet();
    QVERIFY(sheet.contains(QLatin1String("QGroupBox")));
    // The style sheet wraps the style; without it the Fusion base shows.
    qApp->setStyleSheet(QString());
    QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    qApp->setStyleSheet(sheet);
    startSkinEngine(); // a second start changes nothing
    QVERIFY(skinEngineRunning());

    // One stop must undo both starts, so starts are not counted.
    stopSkinEngine();
    QVERIFY(!skinEngineRunning());
    QCOMPARE(QApplication::style()->name(), styleBefore);
    // Button and Window stand in for the whole palette here; other roles are not compared.
    QCOMPARE(QApplication::palette().color(QPalette::Button), paletteBefore.color(QPalette::Button));
    QCOMPARE(QApplication::palette().color(QPalette::Window), paletteBefore.color(QPalette::Window));
    QCOMPARE(qApp->styleSheet(), sheetBefore);
    // Stopping an engine that is not running must leave it stopped.
    stopSkinEngine();
    QVERIFY(!skinEngineRunning());
}

namespace {

// The contrast ratio of two colours as the web's accessibility guidelines
// define it (1 to 21; 4.5 is the least for body text).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

} // namespace

void TestSkin::skinFollowsTheDesktopsColourScheme_data()
{
    QTest::addColumn<bool>("darkDesktop");
    QTest::newRow("light desktop") << false;
    QTest::newRow("dark desktop") << true;
}

void TestSkin::skinFollowsTheDesktopsColourScheme()
{
    QFETCH(bool, darkDesktop);
    const QPalette before = QApplication::palette();
    QPalette desktop = before;
    desktop.setColor(QPalette::Window, darkDesktop ? QColor(0x20, 0x20, 0x20) : QColor(0xEF, 0xEF, 0xEF));
    desktop.setColor(QPalette::WindowText, darkDesktop ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x10, 0x10, 0x10));
    QApplication::setPalette(desktop);

    startSkinEngine();
    const QPalette skin = QApplication::palette();
    // Today's look on a light desktop; a dark skin on a dark one.
    QCOMPARE(skin.color(QPalette::Window).lightness() < 128, darkDesktop);
    QCOMPARE(skin.color(QPalette::Base).lightness() < 128, darkDesktop);
    if (!darkDesktop) {
        QCOMPARE(skin.color(QPalette::Window), QColor(0xE6, 0xEB, 0xF0));
        QCOMPARE(skinColours().controlBackground, QColor(0xF4, 0xF7, 0xFA));
    }
    // Every text readable on what it is drawn on.
    const QList<std::pair<QPalette::ColorRole, QPalette::ColorRole>> pairs{
        {QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button}, {QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::ToolTipText, QPalette::ToolTipBase}, {QPalette::Link, QPalette::Base}};
    for (const auto &[text, ground] : pairs) {
        const double ratio = contrast(skin.color(text), skin.color(ground));
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(text).arg(ground).arg(ratio)));
    }
    const SkinColours colours = skinColours();
    QVERIFY(contrast(colours.controlText, colours.controlBackground) >= 4.5);
    QCOMPARE(colours.controlBackground, skin.color(QPalette::Button));
    // The controls applySkin colours take the scheme's colours too.
    QWidget window;
    auto *box = new QLineEdit(&window);
    applySkin(&window);
    QCOMPARE(box->palette().color(QPalette::Base), colours.controlBackground);
    QVERIFY(contrast(box->palette().color(QPalette::Text), box->palette().color(QPalette::Base)) >= 4.5);

    stopSkinEngine();
    QCOMPARE(QApplication::palette().color(QPalette::Window), desktop.color(QPalette::Window));
    QApplication::setPalette(before);
}

QUORVANT_TEST_WIDGETS_MAIN(TestSkin)
#include "test_look.moc"
