#include "ui/windows/frmSplash.h"

#include "app/ProductIdentity.h"
#include "kit/widgets/Twips.h"
#include "kit/widgets/WindowRole.h"
#include "ui/skin/Skin.h"
#include "ui/windows/WindowArt.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <utility>

frmSplash::frmSplash(std::function<void()> loadMainWindow, std::function<void()> buildMainWindow, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_loadMainWindow(std::move(loadMainWindow))
    , m_buildMainWindow(std::move(buildMainWindow))
{
    setObjectName(QStringLiteral("frmSplash"));
    setAccessibleWindowRole(this, QAccessible::Window);
    setWindowTitle(QStringLiteral("Quorvant"));
    setWindowIcon(productMark());

    const QPixmap picture = splashPicture();
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture);
    Image1->setGeometry(0, 0, picture.width(), picture.height());
    Image1->setAccessibleName(QStringLiteral("Quorvant"));

    Label3 = new QLabel(QStringLiteral("Compose once, post to every forum in its own markup."), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    // The picture keeps its size; on a desktop with much larger text the line
    // under it wraps instead of running past the window's edges.
    Label3->setWordWrap(true);
    Label3->setGeometry(0, picture.height(), picture.width(), twipsToPixels(540));

    setFixedSize(picture.width(), picture.height() + twipsToPixels(540));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setTimerType(Qt::PreciseTimer);
    Timer2->setInterval(timerIntervalMs);
    connect(Timer2, &QTimer::timeout, this, &frmSplash::timer2Timer);
}

void frmSplash::load()
{
    loadProductIdentity();
    if (skinIfEnabled(this, SkinTwins::None))
        startSkinEngine();
    Timer2->start();
    m_waiting.start();
}

void frmSplash::timer2Timer()
{
    // Built once the splash has been drawn, so that it is seen meanwhile.
    if (m_buildMainWindow && windowHandle() && windowHandle()->isExposed())
        std::exchange(m_buildMainWindow, nullptr)();

    const qint16 before = intTemp;
    intTemp = qint16(intTemp + 2);
    if (before != handOverCount) {
        // Ticks held up by the building follow without waiting until the
        // count has caught up with the time passed.
        const qint64 ticksDue = m_waiting.elapsed() / timerIntervalMs;
        // After the 10th tick intTemp is 20. If 60 ms have passed by then, ticksDue is 30, and as
        // 10 < 30 the next tick comes without a wait; once the count has caught up, the interval
        // goes back to 2 ms.
        const int interval = intTemp / 2 < ticksDue ? 0 : timerIntervalMs;
        if (Timer2->interval() != interval)
            Timer2->setInterval(interval);
        return;
    }
    // Stopped first, so that no further tick comes in if a callback below runs the event loop.
    Timer2->stop();
    Timer2->setInterval(timerIntervalMs);
    // Still set if no earlier tick found the splash exposed. It is emptied before the call, so the
    // building cannot run twice.
    if (m_buildMainWindow)
        std::exchange(m_buildMainWindow, nullptr)();
    if (m_loadMainWindow)
        m_loadMainWindow();
    hide();
}
