#pragma once

class QFont;

// The windows are designed for text of a desktop at Qt's standard size on
// Linux, 9 points (what a desktop that sets no font of its own gives), and
// drawn in the skin's 8-point font. A desktop with larger text makes every
// window larger by as much: the skin's font and the twips of every design
// grow together, so each caption keeps the room it was designed with.
//
// The factor windows are drawn at: 1 until followDesktopTextSize says
// otherwise, never below 1 (a desktop with smaller text gets the designed
// size) and at most 2 (the main window then still fits a 1600 x 1200 screen).
double textScale();

// The factor for a desktop whose font is this one (a size in pixels counts
// at 96 pixels to the inch).
double textScaleFor(const QFont &desktopFont);

// Takes the desktop's text size from its font: QGuiApplication::font() as
// the platform theme sets it (KDE's kdeglobals, GTK's font name, Qt's 9-point
// "Sans Serif" without either), read before the skin puts its own font in
// place. Windows made from then on are drawn at that size; windows already
// made keep theirs.
void followDesktopTextSize(const QFont &desktopFont);
