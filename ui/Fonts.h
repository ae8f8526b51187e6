// Fonts as the forms were designed: a face and a character height in pixels.
#pragma once

#include <QFont>
#include <QString>

// The face when the system has it, otherwise the system's sans-serif face a little condensed; regular.
QFont PixelFont(const QString& family, int pixelHeight);

class QLabel;

// Gives a label the width and narrows its font until the text fits: the forms were laid out for a
// narrower face than most systems have, and a caption must not run under the control beside it.
void FitLabelText(QLabel* label, int width);
