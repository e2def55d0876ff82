/*
 * Puts text on the system clipboard, or hands it to a handler while one is set; setting an empty
 * handler restores the clipboard.
 */
#include "kit/widgets/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

ClipboardHandler &handler()
{
    static ClipboardHandler current;
    return current;
}

} // namespace

void copyToClipboard(const QString &text)
{
    if (handler())
        handler()(text);
    else
        QGuiApplication::clipboard()->setText(text);
}

void setClipboardHandler(ClipboardHandler handler)
{
    ::handler() = std::move(handler);
}
