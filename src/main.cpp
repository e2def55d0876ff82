#include "app/DataFolder.h"
#include "app/InstanceLock.h"
#include "app/ProcessPrivacy.h"
#include "app/RunningCopy.h"
#include "app/ProductInfo.h"
#include "kit/widgets/MessageBox.h"
#include "kit/widgets/TextScale.h"
#include "ui/main/Program.h"
#include "ui/windows/WindowArt.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // Before anything holds a password: no core file, not dumpable. Nothing
    // to tell the user when it fails; the program works as before.
    const QString privacyProblems = keepMemoryPrivate();
    if (!privacyProblems.isEmpty())
        qWarning("Memory not fully private: %s", qPrintable(privacyProblems));
    // Qt WebEngine shares OpenGL contexts with the widgets that show it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ProductInfo::productName));
    QApplication::setOrganizationName(QString::fromUtf8(ProductInfo::companyName));
    QApplication::setApplicationVersion(QString::fromUtf8(ProductInfo::versionMajor) + u'.'
                                        + QString::fromUtf8(ProductInfo::versionMinor));
    QApplication::setDesktopFileName(QString::fromUtf8(ProductInfo::appId));
    QApplication::setWindowIcon(QIcon(productMark()));
    // The desktop's font as its platform theme gives it, before the skin puts
    // its own in place: every window is drawn larger when its text is.
    followDesktopTextSize(QGuiApplication::font());

    // A second copy would save its lists over the first one's: it brings
    // the running one forward and ends before it reads anything. Only when
    // that copy does not answer does it say why it ends.
    const QString dataFolder = dataFolderPath();
    InstanceLock instanceLock(dataFolder);
    const InstanceLock::Result locked = instanceLock.tryAcquire();
    switch (locked) {
    case InstanceLock::Result::HeldByAnother:
        if (!RunningCopy::askToComeForward(dataFolder))
            showMessageBox(nullptr, InstanceLock::alreadyRunningText(dataFolder));
        return 0;
    case InstanceLock::Result::Refused:
        // Not ours to remove: it may be another user's trap or a mistake.
        showMessageBox(nullptr, InstanceLock::refusedText(dataFolder, instanceLock.problem()));
        return 1;
    case InstanceLock::Result::Acquired:
    case InstanceLock::Result::Unavailable:
        break;
    }
    // Without the lock (a read-only folder) another copy may be listening:
    // its socket is left alone.
    RunningCopy runningCopy(dataFolder);
    if (locked == InstanceLock::Result::Acquired)
        runningCopy.listen();

    // The splash window comes first and hands over to the main window, which
    // runs its start-up before it is shown. The main window's controls (the
    // browser among them, the slowest part) are built, its data read and the
    // help viewer opened while the splash waits.
    Program program;
    QObject::connect(&runningCopy, &RunningCopy::comeForwardRequested, &program, &Program::comeForward);
    program.start();
    return app.exec();
}
