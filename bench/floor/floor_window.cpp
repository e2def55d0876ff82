// The start-up floor: the least a program of Quorvant's kind does before its
// main window is mapped: a QMainWindow holding one QWebEngineView on
// about:blank. Nothing else (no splash, no data files, no settings).
//
// Started by bench/floor/run.sh through map_wait, which times it from the
// fork to the map of the window titled "Floor window".

#include <QApplication>
#include <QMainWindow>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor window"));
    auto *view = new QWebEngineView(&window);
    window.setCentralWidget(view);
    view->setUrl(QUrl(QStringLiteral("about:blank")));
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
