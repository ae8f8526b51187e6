// The rows of the main window's grid, read from the register only for the cells a view asks for: nothing of a good is
// copied, and showing the register again is one model reset. Row r - 1 shows good r; the last row is empty and stands
// for no good. Goods the register gains after a Show stay unseen until the next one.
#pragma once

#include <cstdint>

#include <QAbstractTableModel>

class TGoods;

class TGoodsTable : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // The register must outlive the table, or the next Show.
    void Show(const TGoods& goods);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString RowDescription(int row) const;

    const TGoods* FGoods = nullptr;
    std::int32_t FShown = 0;  // goods rows, the empty last row not counted
};
