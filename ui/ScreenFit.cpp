#include "ScreenFit.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// The start of a stretch of the given length inside [low, low + room), as near the wanted start as it goes;
// low when the stretch is longer than the room.
int Within(int wanted, int length, int low, int room) { return std::max(low, std::min(wanted, low + room - length)); }

}  // namespace

QRect FitInArea(QPoint framePosition, QSize clientSize, QRect available) {
    const QSize room = available.size().shrunkBy(kDesignedFrame).expandedTo(QSize(0, 0));
    const QSize client = clientSize.boundedTo(room);
    const QSize frame = client.grownBy(kDesignedFrame);
    const QPoint corner(Within(framePosition.x(), frame.width(), available.left(), available.width()),
                        Within(framePosition.y(), frame.height(), available.top(), available.height()));
    return {corner, client};
}

void PlaceOnScreen(QWidget& window, QPoint framePosition, QSize clientSize) {
    QScreen* screen = QGuiApplication::screenAt(framePosition);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect placed = screen == nullptr ? QRect(framePosition, clientSize)
                                           : FitInArea(framePosition, clientSize, screen->availableGeometry());
    if (window.minimumSize() == window.maximumSize())
        window.setFixedSize(placed.size());
    else
        window.resize(placed.size());
    window.move(placed.topLeft());
}
