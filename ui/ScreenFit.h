// A top-level window at its designed place on the screen: kept there when
// it fits in the screen's available area (the screen less its panels),
// otherwise moved into that area and, where it is larger, made smaller. A
// scaled screen (QT_SCALE_FACTOR) or a small one has less room than the
// forms were designed for.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// What a window's frame adds around its client area, as the forms were
// designed with: the border and the caption bar. The frame that the
// window manager draws is known only once the window is shown.
inline constexpr QMargins kDesignedFrame(8, 31, 8, 8);

// The frame's top-left corner and the client area's size that fit in the
// available area: designed ones where they do.
QRect FitInArea(QPoint framePosition, QSize clientSize, QRect available);

// Moves and sizes the window so: at the designed place on the screen that
// holds it (the primary screen when none does). A window of a fixed size
// keeps the fitted size fixed.
void PlaceOnScreen(QWidget& window, QPoint framePosition, QSize clientSize);
