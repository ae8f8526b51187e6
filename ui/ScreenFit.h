// A top-level window at its designed place: kept there when it fits in the screen's available area (the screen less
// its panels), else moved into it and, where larger, made smaller, as on a scaled (QT_SCALE_FACTOR) or small screen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The border and caption bar the forms were designed with; the window manager's own is known only once shown.
inline constexpr QMargins kDesignedFrame(8, 31, 8, 8);

// The frame's top-left corner and the client area's size that fit in the area: the designed ones where they do.
QRect FitInArea(QPoint framePosition, QSize clientSize, QRect available);

// Moves and sizes the window so, on the screen that holds the designed place (else the primary one). A window of a
// fixed size keeps the fitted size fixed.
void PlaceOnScreen(QWidget& window, QPoint framePosition, QSize clientSize);
