// The individual generators. Every function draws one picture (or sound)
// natively at its final size; none of them depends on the clock or on
// unseeded randomness.
#pragma once

#include <QImage>
#include <QPainter>
#include <QString>

namespace md {

// Board and tray backgrounds (opaque).
QImage boardBackground(int width, int height, std::uint32_t seed);
QImage trayBackground(int width, int height, std::uint32_t seed);

// Card back, drawn into a square of the given size.
QImage cardBack(int size);
// Paints the card back into the square (0, 0, 200, 200) of the painter's
// current coordinate system; used for the card back and for the icon.
void paintCardBack(QPainter &p, bool detailed);

// Card faces, index 1 ... faceCount.
constexpr int faceCount = 18;
QImage cardFace(int index, int size);
// The German name of face `index`, as a player would call what it shows.
QString faceName(int index);
// Paints face `index` into (0, 0, 200, 200) of the painter's coordinates.
void paintCardFace(QPainter &p, int index);

// Wordmark and application icon (transparent backgrounds).
QImage logo(double scale);
QImage appIcon(int size);

// Writes the click sound; returns false on failure.
bool writeClick(const QString &path);

// Family name of the bundled Open Sans Bold, registered by main().
QString boldFamily();

} // namespace md
