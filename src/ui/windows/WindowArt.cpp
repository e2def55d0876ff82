#include "ui/windows/WindowArt.h"

// Resources of a static library register only when asked to.
static void initWindowResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(windows);
        return true;
    }();
    (void)done;
}

QPixmap splashPicture()
{
    initWindowResources();
    return QPixmap(QStringLiteral(":/windows/splash.png"));
}

QPixmap productMark()
{
    initWindowResources();
    return QPixmap(QStringLiteral(":/windows/mark.png"));
}
