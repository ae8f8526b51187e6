// The whole text of an entry that an item view cuts short ("…"), shown as its tooltip, over any view.
#pragma once

#include <QObject>

class QAbstractItemView;
class QModelIndex;

class TWholeTextTips : public QObject {
    Q_OBJECT

public:
    // The tips live as long as the view.
    static void Install(QAbstractItemView* view);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TWholeTextTips(QAbstractItemView* view);

    QAbstractItemView* FView;
};

// Whether the view shows less than the entry's whole text.
bool IsCutShort(const QAbstractItemView& view, const QModelIndex& index);
