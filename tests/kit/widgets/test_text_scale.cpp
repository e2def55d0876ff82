#include "TestMain.h"

#include "kit/widgets/TextScale.h"
#include "kit/widgets/Twips.h"
#include "kit/widgets/WindowFont.h"

#include <QFont>
#include <QTest>

class TestTextScale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scaleFollowsTheDesktopsFont_data()
    {
        QTest::addColumn<QFont>("desktop");
        QTest::addColumn<double>("scale");
        QTest::newRow("Qt's standard 9 pt") << QFont(QStringLiteral("Sans Serif"), 9) << 1.0;
        QTest::newRow("KDE's 10 pt") << QFont(QStringLiteral("Noto Sans"), 10) << 10 / 9.0;
        QTest::newRow("11 pt") << QFont(QStringLiteral("Cantarell"), 11) << 11 / 9.0;
        QTest::newRow("smaller than standard keeps the design") << QFont(QStringLiteral("Sans"), 7) << 1.0;
        QTest::newRow("huge is bounded") << QFont(QStringLiteral("Sans"), 40) << 2.0;
        QFont pixels(QStringLiteral("Sans"));
        pixels.setPixelSize(16); // 12 pt at 96 dpi
        QTest::newRow("size in pixels") << pixels << 12 / 9.0;
    }
    void scaleFollowsTheDesktopsFont()
    {
        QFETCH(QFont, desktop);
        QFETCH(double, scale);
        QCOMPARE(textScaleFor(desktop), scale);
        followDesktopTextSize(desktop);
        QCOMPARE(textScale(), scale);
        QCOMPARE(windowFont().pointSizeF(), 8 * scale);
        QCOMPARE(windowFont().family(), QStringLiteral("DejaVu Sans"));
        followDesktopTextSize(QFont(QStringLiteral("Sans Serif"), 9));
    }

    // At the designed size every length in pixels is what it has always
    // been; at a larger size twips and pixels still convert back and forth.
    void twipsConvertAtEverySize()
    {
        QCOMPARE(textScale(), 1.0);
        for (int twips = -20000; twips <= 20000; ++twips) {
            QCOMPARE(twipsToPixels(twips), documentTwipsToPixels(twips));
            if (twips >= 0)
                QCOMPARE(twipsToPixelsRoundedUp(twips), (twips + 14) / 15);
        }
        QCOMPARE(pixelsToTwips(743), 11145);
        QCOMPARE(twipsRect(60, 900, 3735, 4095), QRect(4, 60, 249, 273));

        followDesktopTextSize(QFont(QStringLiteral("Sans Serif"), 10));
        QCOMPARE(twipsToPixels(11145), 826); // 743 * 10 / 9 = 825.6
        QCOMPARE(twipsToPixels(-11145), -826);
        for (int pixels = 0; pixels <= 3000; ++pixels) {
            QCOMPARE(twipsToPixels(pixelsToTwips(pixels)), pixels);
            const int minimum = 7000 + pixels;
            QVERIFY(pixelsToTwips(twipsToPixelsRoundedUp(minimum)) >= minimum);
        }
        followDesktopTextSize(QFont(QStringLiteral("Sans Serif"), 9));
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestTextScale)
#include "test_text_scale.moc"
