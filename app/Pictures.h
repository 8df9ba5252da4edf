// Pictures built into the program: the logo, the application icon and the
// words on the picture buttons.
#pragma once

#include <QImage>

// The logo, 242 × 44 logical pixels (sharper on high-resolution screens).
QImage LogoPicture();
// The application icon, 32 × 32.
QImage IconPicture();
// A button picture of 244 × 35 logical pixels: the word in black bold
// letters centred on light grey (220, 221, 223), as sharp as the sharpest
// screen present shows it. The same word gives the same picture.
QImage WordPicture(const QString& word);
