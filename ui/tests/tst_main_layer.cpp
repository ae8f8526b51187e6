// The thin layer under the window: the code page conversion, the string
// grid with its current row apart from the highlight over any item model,
// and the list box that tells user selections from those made by code.
#include <exception>
#include <string>

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "Cp1251Text.h"
#include "GridInput.h"
#include "ListBox.h"
#include "StringGrid.h"

class TLayerTest : public QObject {
    Q_OBJECT

private slots:
    void conversionIsLosslessForEveryByte();
    void conversionRefusesForeignCharacters();
    void selectCellComesBeforeTheChange();
    void selectCellCanRefuse();
    void rowsOfTheModelMoveTheCurrentRow();
    void cellsGoThroughTheModel();
    void listClickOnlyForTheUser();
};

void TLayerTest::conversionIsLosslessForEveryByte() {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const QString text = ToQt(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text.at(0xC0), QChar(0x0410));  // А
    QCOMPARE(text.at(0xFF), QChar(0x044F));  // я
    QCOMPARE(text.at(0xA8), QChar(0x0401));  // Ё
    QCOMPARE(text.at(0x98), QChar(0x0098));  // unassigned, carried through
    const auto back = FromQt(text);
    QVERIFY(back.has_value());
    QVERIFY(*back == all);
}

void TLayerTest::conversionRefusesForeignCharacters() {
    QVERIFY(!FromQt(QString::fromUtf8("ü")).has_value());
    QVERIFY(!FromQt(QString::fromUtf8("中")).has_value());
    QVERIFY(!FromQt(QString::fromUtf8("😀")).has_value());
    QVERIFY(FromQt(QString()).has_value());
}

namespace {

// A grid over a plain item model of n rows under a header, shown.
struct TGridFixture {
    explicit TGridFixture(int rows) : Model(rows, 3) {
        Model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Country"), QStringLiteral("Count")});
        for (int r = 0; r < rows; ++r) {
            Model.setItem(r, 0, new QStandardItem(QStringLiteral("r%1").arg(r + 1)));
            Model.setItem(r, 1, new QStandardItem(QStringLiteral("x")));
            Model.setItem(r, 2, new QStandardItem(QStringLiteral("1")));
        }
        Grid.setModel(&Model);
        Grid.resize(400, 300);
        Grid.show();
    }
    QStandardItemModel Model;
    TStringGrid Grid;
};

}  // namespace

void TLayerTest::selectCellComesBeforeTheChange() {
    TGridFixture fixture(5);
    TStringGrid& grid = fixture.Grid;
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QList<QPair<int, int>> seen;  // (row asked for, Row at that moment)
    QObject::connect(&grid, &TStringGrid::SelectCell, [&](int, int row, bool&) { seen.append({row, grid.Row()}); });

    grid.SetRow(3);
    ClickRow(grid, 5);
    QTest::keyClick(grid.viewport(), Qt::Key_Up);
    QTest::keyClick(grid.viewport(), Qt::Key_Up, Qt::ShiftModifier);
    ClickRow(grid, 1, Qt::ShiftModifier);  // only the highlight: no event
    QCOMPARE(grid.Row(), 3);
    QCOMPARE(grid.HighlightTop(), 1);
    QCOMPARE(grid.HighlightBottom(), 3);
    grid.SetRow(3);  // already current: no event, the highlight collapses to it
    QCOMPARE(seen, (QList<QPair<int, int>>{{3, 1}, {5, 3}, {4, 5}, {3, 4}}));
    QCOMPARE(grid.HighlightTop(), 3);
    QCOMPARE(grid.HighlightBottom(), 3);
}

void TLayerTest::selectCellCanRefuse() {
    TGridFixture fixture(3);
    TStringGrid& grid = fixture.Grid;
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QObject::connect(&grid, &TStringGrid::SelectCell, [](int, int row, bool& canSelect) { canSelect = row != 2; });
    ClickRow(grid, 2);
    QCOMPARE(grid.Row(), 1);
    ClickRow(grid, 3);
    QCOMPARE(grid.Row(), 3);
    grid.SetRow(2);
    QCOMPARE(grid.Row(), 3);
}

// Rows that the model drops take the current row and the highlight with
// them to the new last row; rows it adds leave both where they were.
void TLayerTest::rowsOfTheModelMoveTheCurrentRow() {
    TGridFixture fixture(6);
    TStringGrid& grid = fixture.Grid;
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.SetRow(5);
    ClickRow(grid, 6, Qt::ShiftModifier);
    fixture.Model.removeRows(2, 4);  // grid rows 3 to 6 go
    QCOMPARE(grid.RowCount(), 3);
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(grid.HighlightTop(), 2);
    QCOMPARE(grid.HighlightBottom(), 2);
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(grid.selectionModel()->selectedRows().front().row(), 1);
    fixture.Model.appendRow({new QStandardItem(QStringLiteral("new")), new QStandardItem(), new QStandardItem()});
    QCOMPARE(grid.RowCount(), 4);
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(grid.Cells(0, 3), std::string("new"));
}

// Cells reads what the model shows as code page 1251 bytes, the header as row 0.
void TLayerTest::cellsGoThroughTheModel() {
    TGridFixture fixture(2);
    TStringGrid& grid = fixture.Grid;
    QCOMPARE(grid.ColCount(), 3);
    QCOMPARE(grid.RowCount(), 3);
    QCOMPARE(grid.Cells(1, 0), std::string("Country"));
    QCOMPARE(grid.Cells(0, 2), std::string("r2"));
    fixture.Model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Имя"));
    QCOMPARE(grid.Cells(0, 0), std::string("\xC8\xEC\xFF"));
    fixture.Model.item(0, 2)->setText(QString(QChar(0x0098)));
    QCOMPARE(grid.Cells(2, 1), std::string("\x98"));
    QCOMPARE(grid.Cells(0, 3), std::string());  // outside the grid
    QCOMPARE(grid.Cells(3, 1), std::string());
    fixture.Model.item(0, 1)->setText(QStringLiteral("Ω"));  // not in the code page
    QVERIFY_THROWS_EXCEPTION(std::exception, grid.Cells(1, 1));
}

void TLayerTest::listClickOnlyForTheUser() {
    TListBox list;
    for (const char* name : {"A", "B", "C"}) list.AddItem(name);
    list.resize(200, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicks(&list, &TListBox::Click);

    list.SetItemIndex(1);
    QCOMPARE(list.ItemIndex(), 1);
    QCOMPARE(clicks.size(), 0);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(2)).center());
    QCOMPARE(list.ItemIndex(), 2);
    QCOMPARE(clicks.size(), 1);

    // Ctrl and a click keep the entry selected: single selection never
    // ends up with none through the user.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, list.visualItemRect(list.item(2)).center());
    QCOMPARE(list.ItemIndex(), 2);

    QTest::keyClick(&list, Qt::Key_Up);
    QCOMPARE(list.ItemIndex(), 1);
    QCOMPARE(clicks.size(), 3);

    list.SetItemIndex(-1);
    QCOMPARE(list.ItemIndex(), -1);
    list.SetItem(0, "\xC0");
    QCOMPARE(list.Item(0), std::string("\xC0"));
    QCOMPARE(clicks.size(), 3);
}

QTEST_MAIN(TLayerTest)
#include "tst_main_layer.moc"
