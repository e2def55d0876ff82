#include "ui/main/Form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Qt WebEngine shares OpenGL contexts with the widgets that show it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvant"));
    QApplication::setOrganizationName(QStringLiteral("Velliant"));
    QApplication::setApplicationVersion(QStringLiteral("2.02"));

    Form1 mainWindow;
    mainWindow.load();
    mainWindow.show();
    return app.exec();
}
