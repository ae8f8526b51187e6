// The goods rows of the main window's grid, read straight from the
// register when a view asks for a cell: data() converts the one cell asked
// for, so only the rows on screen ever become Qt text, and nothing of a
// good is copied. Showing the register again costs one model reset, what
// Qt itself spends on a row count, however many goods there are.
//
// Model row r - 1 is grid row r and shows good r; the model's last row is
// the grid's empty last row, which stands for no good. It and the header
// texts (grid row 0, the horizontal header) are the table's own, not the
// register's.
//
// The table shows as many goods as the last Show found: goods added to
// the register after it (a load that failed part way) stay unseen until
// the next Show.
#pragma once

#include <array>
#include <cstdint>

#include <QAbstractTableModel>
#include <QString>

class TGoods;

class TGoodsTable : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kColumns = 3;  // name, country, quantity

    explicit TGoodsTable(QObject* parent = nullptr);

    // Shows the goods as they are now. The register must outlive the
    // table, or the next Show; the table keeps no copy of it.
    void Show(const TGoods& goods);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString Cell(std::int32_t good, int column) const;

    const TGoods* FGoods = nullptr;
    std::int32_t FShown = 0;  // goods rows, the empty last row not counted
    std::array<QString, kColumns> FHeader;
};
