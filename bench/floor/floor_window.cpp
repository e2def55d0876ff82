// The start-up floor: the least a program of Quorvant's kind does before its
// main window is mapped: a QMainWindow holding one QWebEngineView on
// about:blank. Nothing else (no data files, no settings).
//
//   floor_window          the window, shown at once;
//   floor_window splash   a splash window first, up for 150 ms (Quorvant's
//                         wait) from its start; the main window is built
//                         while it waits, once it is on the screen, and shown
//                         (its view given about:blank) when the wait is over:
//                         the later of the two floors.
//
// Started by bench/floor/run.sh through map_wait, which times it from the
// fork to the map of the window titled "Floor window".

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <memory>

namespace {

std::unique_ptr<QMainWindow> makeWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Floor window"));
    auto *view = new QWebEngineView(window.get());
    // Made now, not when first shown: the browser's engine starts with its
    // first page, which the splash's wait is there to cover.
    view->setPage(new QWebEnginePage(view));
    window->setCentralWidget(view);
    window->resize(1000, 700);
    return window;
}

void showWindow(QMainWindow &window)
{
    // The page is given as the window is shown: a page already there when
    // the browser is first shown makes the show wait for its first picture.
    static_cast<QWebEngineView *>(window.centralWidget())->setUrl(QUrl(QStringLiteral("about:blank")));
    window.show();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    std::unique_ptr<QMainWindow> window;
    if (app.arguments().value(1) != QLatin1String("splash")) {
        window = makeWindow();
        showWindow(*window);
        return app.exec();
    }
    QLabel splash(QStringLiteral("Splash"), nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    splash.resize(400, 300);
    QElapsedTimer waiting;
    waiting.start();
    splash.show();
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        if (!window && splash.windowHandle() && splash.windowHandle()->isExposed())
            window = makeWindow();
        if (waiting.elapsed() < 150)
            return;
        tick.stop();
        if (!window)
            window = makeWindow();
        showWindow(*window);
        splash.hide();
    });
    tick.start();
    return app.exec();
}
