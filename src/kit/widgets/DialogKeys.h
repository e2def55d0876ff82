#pragma once

class QAbstractButton;
class QWidget;

// The keys people expect in a dialog or secondary window of the desktop:
// Esc closes the window (as its close box does), and Enter presses the
// focused push button or, elsewhere, the default button when there is one.
// Only keys the focused control leaves unused reach the window, so a list
// that loads on Enter or a page in a browser keeps its own keys.
void useDialogKeys(QWidget *window, QAbstractButton *defaultButton = nullptr);
