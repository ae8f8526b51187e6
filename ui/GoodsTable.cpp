/*
 * Answers a view's questions about cells, captions and flags from the register that Show
 * remembers. Show fixes the row count, while data reads a good's texts anew at each call and
 * converts them for Qt. RowDescription goes back through data and headerData, so a spoken row
 * matches the painted one.
 */
#include "GoodsTable.h"

#include "Cp1251Text.h"
#include "Good.h"
#include "Goods.h"

namespace {
constexpr int kColumns = static_cast<int>(kColumnCaptions.size());
}

void TGoodsTable::Show(const TGoods& goods) {
    // Pointer and count change inside one reset, so no view pairs the new register with the old
    // row count.
    beginResetModel();
    FGoods = &goods;
    FShown = goods.Count();
    endResetModel();
}

int TGoodsTable::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FShown + 1; }

int TGoodsTable::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

// The empty last row, and a good the register no longer has, show nothing. A screen reader that comes to
// a cell hears the whole row as its description, each cell after its column's caption.
QVariant TGoodsTable::data(const QModelIndex& index, int role) const {
    const std::int32_t good = index.row() + 1;
    if (role == Qt::AccessibleDescriptionRole)
        return index.isValid() ? QVariant(RowDescription(index.row())) : QVariant();
    // With 3 goods shown, row 3 asks for good 4, past FShown, and stays blank; the check against
    // Count keeps Get in range when the register has shrunk since Show.
    if (role != Qt::DisplayRole || !index.isValid() || FGoods == nullptr || good > FShown || good > FGoods->Count())
        return {};
    const TGood& shown = FGoods->Get(good);
    switch (index.column()) {
        case 0: return ToQt(shown.Name());
        case 1: return ToQt(shown.Country());
        case 2: return QString::number(shown.Quantity());
        default: return {};
    }
}

QString TGoodsTable::RowDescription(int row) const {
    // A good with an empty name still yields a valid QVariant, so only a row without a good is
    // called empty.
    if (!data(index(row, 0)).isValid()) return QStringLiteral("Пустая строка");
    QStringList cells;
    for (int column = 0; column < kColumns; ++column)
        cells << headerData(column, Qt::Horizontal).toString() + QStringLiteral(": ") +
                     data(index(row, column)).toString();
    return cells.join(QStringLiteral(", "));
}

QVariant TGoodsTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
    const std::string_view caption = kColumnCaptions[static_cast<std::size_t>(section)];
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

Qt::ItemFlags TGoodsTable::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
