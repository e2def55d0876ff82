#pragma once

#include <QPixmap>

// Our own pictures, drawn by art/draw_art.py and built into the program.
QPixmap splashPicture(); // the splash window's picture
QPixmap productMark();   // the product's mark: about box, window icons
