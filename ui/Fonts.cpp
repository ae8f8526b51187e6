#include "Fonts.h"

#include <QFontDatabase>

QFont PixelFont(const QString& family, int pixelHeight) {
    const bool present = QFontDatabase::hasFamily(family);
    QFont font = present ? QFont(family) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    // The forms were laid out for a narrow face; the common sans-serif
    // faces are wider, and at full width the longer captions would not fit
    // their buttons.
    if (!present) font.setStretch(QFont::SemiCondensed);
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}
