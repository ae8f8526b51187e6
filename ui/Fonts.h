// Fonts as the forms were designed: a face and a character height in pixels.
#pragma once

#include <QFont>
#include <QString>

// The face when the system has it, otherwise the system's sans-serif face a little condensed; regular.
QFont PixelFont(const QString& family, int pixelHeight);

class QLabel;

// Narrows a label's font until its text fits the width: the forms were laid out for a narrower face.
void FitLabelText(QLabel* label, int width);
