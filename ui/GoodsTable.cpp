#include "GoodsTable.h"

#include "Cp1251Text.h"
#include "Good.h"
#include "Goods.h"

TGoodsTable::TGoodsTable(QObject* parent) : QAbstractTableModel(parent) {}

void TGoodsTable::Show(const TGoods& goods) {
    beginResetModel();
    FGoods = &goods;
    FShown = goods.Count();
    endResetModel();
}

int TGoodsTable::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FShown + 1; }

int TGoodsTable::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TGoodsTable::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return Cell(index.row() + 1, index.column());
}

// The text of one cell of good `good` (1-based); the empty last row, and a
// good the register no longer has, show nothing.
QString TGoodsTable::Cell(std::int32_t good, int column) const {
    if (FGoods == nullptr || good > FShown || good > FGoods->Count()) return {};
    const TGood& shown = FGoods->Get(good);
    // ToQt takes a view, whichever way the good keeps its texts.
    switch (column) {
        case 0: return ToQt(shown.Name());
        case 1: return ToQt(shown.Country());
        case 2: return QString::number(shown.Quantity());
        default: return {};
    }
}

QVariant TGoodsTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
    return FHeader[static_cast<std::size_t>(section)];
}

bool TGoodsTable::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (role != Qt::EditRole || orientation != Qt::Horizontal || section < 0 || section >= kColumns) return false;
    FHeader[static_cast<std::size_t>(section)] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TGoodsTable::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
