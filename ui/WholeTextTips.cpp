#include "WholeTextTips.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

TWholeTextTips::TWholeTextTips(QAbstractItemView* view) : QObject(view), FView(view) {}

void TWholeTextTips::Install(QAbstractItemView* view) {
    view->viewport()->installEventFilter(new TWholeTextTips(view));
}

bool TWholeTextTips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || watched != FView->viewport()) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = FView->indexAt(help->pos());
    if (!index.isValid() || !IsCutShort(*FView, index)) return false;
    QToolTip::showText(help->globalPos(), index.data().toString(), FView->viewport(), FView->visualRect(index));
    return true;
}

// Qt's item delegates keep a margin on both sides of the text and elide what does not fit between them.
bool IsCutShort(const QAbstractItemView& view, const QModelIndex& index) {
    const QVariant font = index.data(Qt::FontRole);
    const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view.font());
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const int room = view.visualRect(index).width() - 2 * margin;
    return metrics.horizontalAdvance(index.data().toString()) > room;
}
