#include "Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>

QFont PixelFont(const QString& family, int pixelHeight) {
    const bool present = QFontDatabase::hasFamily(family);
    QFont font = present ? QFont(family) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    // At full width the common sans-serif faces would not fit the longer captions on their buttons.
    if (!present) font.setStretch(QFont::SemiCondensed);
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

void FitLabelText(QLabel* label, int width) {
    constexpr int kNarrowest = 50;  // per cent of the normal width
    QFont font = label->font();
    int stretch = font.stretch() > 0 ? font.stretch() : 100;
    while (stretch > kNarrowest && QFontMetrics(font).horizontalAdvance(label->text()) > width) {
        stretch -= 5;
        font.setStretch(stretch);
    }
    label->setFont(font);
    label->resize(width, label->height());
}
