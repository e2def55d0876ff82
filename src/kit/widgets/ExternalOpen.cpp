#include "kit/widgets/ExternalOpen.h"

#include <QDesktopServices>

namespace {

ExternalOpenHandler &handler()
{
    static ExternalOpenHandler current;
    return current;
}

} // namespace

void openExternally(const QUrl &address)
{
    if (handler()) {
        handler()(address);
        return;
    }
    QDesktopServices::openUrl(address);
}

void setExternalOpenHandler(ExternalOpenHandler newHandler)
{
    handler() = std::move(newHandler);
}
