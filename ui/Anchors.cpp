#include "Anchors.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QWidget>

TAnchors::TAnchors(QWidget* parent, QSize designSize) : QObject(parent), FParent(parent), FDesignSize(designSize) {
    parent->installEventFilter(this);
}

void TAnchors::Place(QWidget* control, QRect designRect, Qt::Edges edges) {
    FControls.push_back({control, designRect, edges});
    Apply(FControls.back());
}

bool TAnchors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FParent && event->type() == QEvent::Resize) {
        for (const auto& anchored : FControls) Apply(anchored);
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// One axis: the control's start and length for a parent that grew by delta.
// Anchored at the far edge only, the control moves; at both, it stretches;
// at neither, it keeps its place (the forms use no such control).
std::pair<int, int> Stretch(int start, int length, int delta, bool nearEdge, bool farEdge) {
    if (farEdge && nearEdge) return {start, std::max(0, length + delta)};
    if (farEdge) return {start + delta, length};
    return {start, length};
}

}  // namespace

void TAnchors::Apply(const TAnchored& anchored) const {
    const QSize size = FParent->size();
    const QRect& r = anchored.DesignRect;
    const auto [x, width] = Stretch(r.x(), r.width(), size.width() - FDesignSize.width(),
                                    anchored.Edges.testFlag(Qt::LeftEdge), anchored.Edges.testFlag(Qt::RightEdge));
    const auto [y, height] = Stretch(r.y(), r.height(), size.height() - FDesignSize.height(),
                                     anchored.Edges.testFlag(Qt::TopEdge), anchored.Edges.testFlag(Qt::BottomEdge));
    anchored.Control->setGeometry(x, y, width, height);
}
