#pragma once

#include <QColor>

class QWidget;

// The three colours the skin lends to the standard controls.
struct SkinColours {
    QColor controlBackground; // buttons, text, combo and list controls
    QColor controlText;       // text of text, combo and list controls
    QColor pictureBackground; // picture labels and widgets marked "skinPicture"
};

SkinColours skinColours();

// Colours the window's controls with the skin's colours: push buttons get the
// control background; line edits, text edits, combo boxes and item views get
// the control background and the control text colour; picture labels (a
// QLabel holding a pixmap) and widgets with the dynamic property
// "skinPicture" set to true get the picture background. Every other widget
// keeps its colours.
void applySkin(QWidget *window);

// Puts a skinned twin (SkinnedLabel, named "SkinLabel<n>" numbered on from
// the window's highest) over every plain QLabel of the window, in the same
// parent, with the label's geometry, font, caption and visibility, raised
// above it. Not plain: picture labels, SkinnedLabels, labels named
// "SkinLabel<n>" (skinned by design), labels inside a status bar and labels
// with the property "skinNoTwin" set. The twin follows later moves, resizes,
// font changes and show/hide of the plain label, but not caption changes;
// screen readers see only the twin. Calling it again adds no second twin.
void addSkinnedLabels(QWidget *window);

// Skins a window as it opens when the program has the skin on (tests of a
// single window choose): applySkin, and with SkinTwins::Add addSkinnedLabels
// first. Returns whether the skin is on.
enum class SkinTwins {
    Add,
    None,
};
bool skinIfEnabled(QWidget *window, SkinTwins twins = SkinTwins::Add);

// Installs (and removes) the application-wide part of the skin: the Fusion
// style, the skin's palette and font (windowFont) and a small style sheet.
// Both are idempotent; stopping restores the style, palette, font and style
// sheet that were in use before the start.
void startSkinEngine();
void stopSkinEngine();
bool skinEngineRunning();

// Keeps the window above all other windows, or releases it. The window keeps
// its place, size and window state and is not activated by the change.
void setAlwaysOnTop(QWidget *window, bool onTop);
