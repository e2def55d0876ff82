#include "TestMain.h"

#include "ui/main/MainWindowLayout.h"

// Lets QVariant hold the struct, which QTest::addColumn and QFETCH need for the "expected" column.
Q_DECLARE_METATYPE(MainWindowGeometry)

namespace {
// Fields in declaration order: window W/H, Frame1 height, txtMessage height,
// TabStrip2/Frame3/Frame4 tops, Frame3, Frame4, lstPosts, lstPosts2, lstNew,
// Frame2 height/width, browser width/height, panels 1-3, Text5 width,
// Command3 left, Command1 width, TabStrip2 height.
MainWindowGeometry geometry(std::initializer_list<int> v)
{
    const int *p = v.begin();
    MainWindowGeometry g;
    for (int *field : {&g.windowWidth, &g.windowHeight, &g.frame1Height, &g.txtMessageHeight, &g.tabStrip2Top,
                       &g.frame3Top, &g.frame4Top, &g.frame3Height, &g.frame4Height, &g.lstPostsHeight,
                       &g.lstPosts2Height, &g.lstNewHeight, &g.frame2Height, &g.frame2Width, &g.webBrowserWidth,
                       &g.webBrowserHeight, &g.panel1Width, &g.panel2Width, &g.panel3Width, &g.text5Width,
                       &g.command3Left, &g.command1Width, &g.tabStrip2Height})
        *field = *p++;
    return g;
}

// A window whose menu bar takes 20 pixels: designed, it is 8985 + 300 high.
constexpr int designedHeight = 9285;
}

class TestMainWindowLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rules_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<MainWindowGeometry>("expected");
        QTest::newRow("designed size") << 11145 << designedHeight
            << geometry({11145, 9285, 4095, 1695, 5040, 5400, 5460, 2820, 2820, 1120, 865, 1120, 7815, 7065, 6825,
                         5675, 3735, 4210, 3200, 5530, 6170, 2855, 9285});
        // 715 twips taller than designed: all of it to the message box, the
        // panes below move down, the lists keep their designed height.
        QTest::newRow("roomy window") << 12000 << 10000
            << geometry({12000, 10000, 4810, 2410, 5755, 6115, 6175, 2820, 2820, 1120, 865, 1120, 8530, 7920, 7680,
                         6390, 3735, 5065, 3200, 6385, 7025, 2855, 10000});
        // Lower than designed: the lists give up the height, the editor keeps it.
        QTest::newRow("a little lower than designed") << 11145 << 9000
            << geometry({11145, 9000, 4095, 1695, 5040, 5400, 5460, 2535, 2535, 835, 580, 835, 7530, 7065, 6825,
                         5390, 3735, 4210, 3200, 5530, 6170, 2855, 9000});
        // Just above the minimum the formulas go negative: absolute values.
        QTest::newRow("a little above the minimum") << 7100 << 6000
            << geometry({7100, 6000, 4095, 1695, 5040, 5400, 5460, 465, 465, 1235, 1490, 1235, 5460, 3020, 2780, 3320,
                         3735, 165, 3200, 1485, 2125, 1190, 6000});
        QTest::newRow("below the minimum snaps to it") << 5000 << 3000
            << geometry({7000, 5000, 4095, 1695, 5040, 5400, 5460, 1465, 1465, 235, 490, 235, 6460, 2920, 2680, 4320,
                         3735, 65, 3200, 1385, 2025, 1290, 5000});
        QTest::newRow("only too narrow") << 100 << 9000
            << geometry({7000, 9000, 4095, 1695, 5040, 5400, 5460, 2535, 2535, 835, 580, 835, 7530, 2920, 2680, 5390,
                         3735, 65, 3200, 1385, 2025, 1290, 9000});
    }
    void rules()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(MainWindowGeometry, expected);
        const MainWindowGeometry g = layoutMainWindow(width, height, designedHeight);
        QCOMPARE(g.windowWidth, expected.windowWidth);
        QCOMPARE(g.windowHeight, expected.windowHeight);
        QVERIFY(g == expected);
    }

    // However much taller the window is, the column's extra height is the
    // message box's alone and the browser grows by as much; nothing else of
    // the designed layout changes.
    void extraHeightGoesToTheMessageBoxAndTheBrowser()
    {
        const MainWindowGeometry designed = layoutMainWindow(11145, designedHeight, designedHeight);
        for (int extra : {15, 300, 4000}) {
            const MainWindowGeometry g = layoutMainWindow(11145, designedHeight + extra, designedHeight);
            MainWindowGeometry moved = designed;
            moved.windowHeight += extra;
            moved.tabStrip2Height += extra;
            moved.frame1Height += extra;
            moved.txtMessageHeight += extra;
            moved.tabStrip2Top += extra;
            moved.frame3Top += extra;
            moved.frame4Top += extra;
            moved.frame2Height += extra;
            moved.webBrowserHeight += extra;
            QVERIFY2(g == moved, qPrintable(QString::number(extra)));
            // The panes still end where the window's lower edge has room for them.
            QCOMPARE(g.frame3Top + g.frame3Height, g.windowHeight - MainDesign::statusBarHeight - 750);
        }
    }

    void goButtonStaysInsideTheBrowserFrameAtTheMinimum()
    {
        const MainWindowGeometry g = layoutMainWindow(MainDesign::minimumWidth, MainDesign::minimumHeight, designedHeight);
        QVERIFY(g.command3Left >= 0);
        QVERIFY(g.command3Left + MainDesign::command3Width <= g.frame2Width);
        QVERIFY(g.text5Width >= 0 && g.webBrowserWidth >= 0 && g.webBrowserHeight >= 0);
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestMainWindowLayout)
#include "test_window_layout.moc"
