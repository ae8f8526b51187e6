// Fonts given the way the forms were designed: a face and a character
// height in pixels.
#pragma once

#include <QFont>
#include <QString>

// The face when the system has it, otherwise the system's sans-serif face
// a little condensed, at the given character height in pixels, regular.
QFont PixelFont(const QString& family, int pixelHeight);
