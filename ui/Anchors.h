// Anchors for absolutely placed controls: a control keeps its distances to
// the anchored edges of its parent when the parent is resized; anchored to
// two opposite edges, it stretches.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

class TAnchors : public QObject {
    Q_OBJECT

public:
    // designSize is the parent's client size that the placements refer to.
    TAnchors(QWidget* parent, QSize designSize);

    // Places the control at its designed geometry (adjusted to the parent's
    // present size) and keeps it anchored to the given edges.
    void Place(QWidget* control, QRect designRect, Qt::Edges edges);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TAnchored {
        QWidget* Control;
        QRect DesignRect;
        Qt::Edges Edges;
    };

    void Apply(const TAnchored& anchored) const;

    QWidget* FParent;
    QSize FDesignSize;
    std::vector<TAnchored> FControls;
};
