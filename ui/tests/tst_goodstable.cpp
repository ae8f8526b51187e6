// The grid's goods table: every cell read from the register when a view
// asks for it, the empty last row and the header kept by the table, and a
// refill that tells the views once, whatever the register holds.
#include <memory>

#include <QSignalSpy>
#include <QtTest>

#include "FolderFiles.h"
#include "Goods.h"
#include "GoodsTable.h"
#include "TextFile.h"
#include "support/ScratchFolder.h"

namespace {

const TGoodLines kSugar{"Сахар", "Бразилия", 120};
const TGoodLines kTea{"Чай", "Индия", 0};
const TGoodLines kFir{"Ёлка ёлочная 32 знака шириной ок", "Ёмен", 1000000};

// A register loaded from a goods file of the given goods, as the window
// loads it.
std::unique_ptr<TGoods> Loaded(const QByteArray& file) {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), file);
    TTextFile goodsFile;
    goodsFile.Assign("goods.txt");
    auto goods = std::make_unique<TGoods>(0);
    goods->LoadFromFile(goodsFile);
    return goods;
}

QStringList Row(const TGoodsTable& table, int row) {
    QStringList texts;
    for (int col = 0; col < table.columnCount(); ++col) texts << table.index(row, col).data().toString();
    return texts;
}

QStringList Texts(const TGoodLines& good) {
    return {QString::fromUtf8(good.Name), QString::fromUtf8(good.Country), QString::number(good.Quantity)};
}

}  // namespace

class TGoodsTableTest : public QObject {
    Q_OBJECT

private slots:
    void showsEveryGoodAndAnEmptyLastRow();
    void emptyRegisterShowsTheLastRowAlone();
    void showTellsTheViewsOnce();
    void readsTheRegisterWhenAsked();
    void showingAgainShowsTheRegisterAsItIsNow();
    void headerIsTheTablesOwn();
};

void TGoodsTableTest::showsEveryGoodAndAnEmptyLastRow() {
    const auto goods = Loaded(GoodsFileOf({kSugar, kTea, kFir}));
    QCOMPARE(goods->Count(), 3);
    TGoodsTable table;
    table.Show(*goods);
    QCOMPARE(table.rowCount(), 4);
    QCOMPARE(table.columnCount(), 3);
    QCOMPARE(Row(table, 0), Texts(kSugar));
    QCOMPARE(Row(table, 1), Texts(kTea));
    QCOMPARE(Row(table, 2), Texts(kFir));
    QCOMPARE(Row(table, 3), QStringList(3, QString()));
    // Nothing to edit, and only the display role.
    QCOMPARE(table.flags(table.index(0, 0)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QVERIFY(!table.index(0, 0).data(Qt::EditRole).isValid());
    QVERIFY(!table.setData(table.index(0, 0), QStringLiteral("x")));
    QCOMPARE(Row(table, 0), Texts(kSugar));
}

void TGoodsTableTest::emptyRegisterShowsTheLastRowAlone() {
    TGoodsTable table;
    QCOMPARE(table.rowCount(), 1);  // before the first Show too
    QCOMPARE(Row(table, 0), QStringList(3, QString()));
    const TGoods goods(0);
    table.Show(goods);
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(Row(table, 0), QStringList(3, QString()));
}

// A refill is one reset, not a signal per row, and the rows are not
// read until a view asks for them.
void TGoodsTableTest::showTellsTheViewsOnce() {
    const auto goods = Loaded(GoodsFileOf({kSugar, kTea, kFir, kSugar, kTea}));
    TGoodsTable table;
    QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&table, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
    table.Show(*goods);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(table.rowCount(), 6);
    goods->Delete(2);
    table.Show(*goods);
    QCOMPARE(reset.size(), 2);
    QCOMPARE(table.rowCount(), 5);
    QCOMPARE(inserted.size() + removed.size() + changed.size(), 0);
}

// The table keeps no copy: a sort shows at once in the rows, as the
// window's refill then tells the views.
void TGoodsTableTest::readsTheRegisterWhenAsked() {
    const auto goods = Loaded(GoodsFileOf({kTea, kSugar, kFir}));
    TGoodsTable table;
    table.Show(*goods);
    goods->SortByCountry();
    // By the countries' bytes: Ёмен (0xA8) before Бразилия (0xC1) and Индия (0xC8).
    QCOMPARE(Row(table, 0), Texts(kFir));
    QCOMPARE(Row(table, 1), Texts(kSugar));
    QCOMPARE(Row(table, 2), Texts(kTea));
}

// After each change the window shows the register again: the rows are then
// the register as it now is, whether it lost goods, gained them or has none.
void TGoodsTableTest::showingAgainShowsTheRegisterAsItIsNow() {
    const auto goods = Loaded(GoodsFileOf({kSugar, kTea, kFir}));
    TGoodsTable table;
    table.Show(*goods);
    goods->Delete(1);
    goods->Delete(1);
    table.Show(*goods);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(Row(table, 0), Texts(kFir));
    QCOMPARE(Row(table, 1), QStringList(3, QString()));

    const auto more = Loaded(GoodsFileOf({kTea, kSugar}));
    goods->Add(TGood(more->Get(1)));
    goods->Add(TGood(more->Get(2)));
    table.Show(*goods);
    QCOMPARE(table.rowCount(), 4);
    QCOMPARE(Row(table, 0), Texts(kFir));
    QCOMPARE(Row(table, 1), Texts(kTea));
    QCOMPARE(Row(table, 2), Texts(kSugar));
    QCOMPARE(Row(table, 3), QStringList(3, QString()));

    const TGoods none(0);
    table.Show(none);
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(Row(table, 0), QStringList(3, QString()));
}

void TGoodsTableTest::headerIsTheTablesOwn() {
    const QStringList captions{QStringLiteral("Наименование"), QStringLiteral("Страна-импортёр"),
                               QStringLiteral("Количество")};
    TGoodsTable table;
    for (int col = 0; col < 3; ++col) QCOMPARE(table.headerData(col, Qt::Horizontal).toString(), captions[col]);
    QVERIFY(!table.headerData(3, Qt::Horizontal).isValid());
    QVERIFY(!table.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!table.setHeaderData(0, Qt::Horizontal, QStringLiteral("x")));
    const auto goods = Loaded(GoodsFileOf({kSugar}));
    table.Show(*goods);
    QCOMPARE(table.headerData(1, Qt::Horizontal).toString(), captions[1]);
}

QTEST_MAIN(TGoodsTableTest)
#include "tst_goodstable.moc"
