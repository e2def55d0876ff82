#pragma once

#include <QUrl>

#include <functional>

// Every address the program hands to another program of the desktop goes
// through here (QDesktopServices, that is xdg-open), so that tests record what
// would have been opened instead of starting anything.
void openExternally(const QUrl &address);

// Tests install a handler that records the address; an empty handler opens
// with the desktop again.
using ExternalOpenHandler = std::function<void(const QUrl &)>;
void setExternalOpenHandler(ExternalOpenHandler handler);
