#pragma once

#include <QString>

#include <functional>

// Every text the program puts on the clipboard goes through here, so that
// tests can capture it instead of depending on the desktop's clipboard.
void copyToClipboard(const QString &text);

// Tests install a handler that records the text; an empty handler writes to
// the real clipboard again.
using ClipboardHandler = std::function<void(const QString &text)>;
void setClipboardHandler(ClipboardHandler handler);
