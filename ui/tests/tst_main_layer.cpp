// The thin layer under the window: the code page conversion, the string
// grid with its current row apart from the highlight, and the list box
// that tells user selections from those made by code.
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include <QSignalSpy>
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
    void cutOffRowsLoseTheirTexts();
    void refillReachesTheViewOnce();
    void rewrittenCellsKeepTheirNeighbours();
    void sharedColumnBeyondItsLimit();
    void cellsReadBackAsWritten_data();
    void cellsReadBackAsWritten();
    void appendedRowsMatchRowsAddedOneByOne();
    void appendThatFailsAddsNoRow();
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

// A text and a number after it. "g" + std::to_string(n) says the same,
// but GCC 12 at -O3 warns falsely (-Wrestrict) about the insert at the
// front of the temporary string that it makes.
std::string Numbered(const char* text, long long number) {
    std::string numbered = text;
    numbered += std::to_string(number);
    return numbered;
}

// A grid with n rows of one text each under the header, shown.
struct TGridFixture {
    explicit TGridFixture(int rows) {
        grid.SetColCount(3);
        grid.SetRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) grid.SetRowCells(r, {Numbered("r", r), "x", "1"});
        grid.resize(400, 300);
        grid.show();
    }
    TStringGrid grid;
};

}  // namespace

void TLayerTest::selectCellComesBeforeTheChange() {
    TGridFixture fixture(5);
    TStringGrid& grid = fixture.grid;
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
    TStringGrid& grid = fixture.grid;
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QObject::connect(&grid, &TStringGrid::SelectCell, [](int, int row, bool& canSelect) { canSelect = row != 2; });
    ClickRow(grid, 2);
    QCOMPARE(grid.Row(), 1);
    ClickRow(grid, 3);
    QCOMPARE(grid.Row(), 3);
    grid.SetRow(2);
    QCOMPARE(grid.Row(), 3);
}

void TLayerTest::cutOffRowsLoseTheirTexts() {
    TGridFixture fixture(4);
    TStringGrid& grid = fixture.grid;
    grid.SetRow(4);
    grid.SetRowCount(2);
    QCOMPARE(grid.Row(), 1);  // moved to the new last row
    grid.SetRowCount(5);
    QCOMPARE(grid.Cells(0, 1), std::string("r1"));
    for (int r = 2; r <= 4; ++r) QCOMPARE(grid.Cells(0, r), std::string());
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(grid.model()->index(2, 0).data().toString(), QString());
}

void TLayerTest::refillReachesTheViewOnce() {
    TGridFixture fixture(3);
    TStringGrid& grid = fixture.grid;
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(grid.model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    {
        TGridUpdate update(grid);
        grid.SetRowCount(2);
        for (int r = 1; r <= 1000; ++r) {
            grid.SetRowCells(r, {Numbered("g", r), "y", std::to_string(r)});
            grid.SetRowCount(grid.RowCount() + 1);
        }
        grid.SetRow(grid.RowCount() - 1);
    }
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(removed.size(), 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(grid.model()->rowCount(), 1001);
    QCOMPARE(grid.model()->index(499, 2).data().toString(), QStringLiteral("500"));
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("g1"));
    QCOMPARE(grid.Row(), 1001);
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(grid.selectionModel()->selectedRows().front().row(), 1000);
}

void TLayerTest::rewrittenCellsKeepTheirNeighbours() {
    TGridFixture fixture(0);
    TStringGrid& grid = fixture.grid;
    grid.SetRowCount(3);
    // Many rewrites make the grid compact its storage now and then.
    const std::string longText(300, '\xE0');
    for (int i = 0; i < 2000; ++i) {
        grid.SetCells(i % 3, 1 + i % 2, longText + std::to_string(i));
    }
    QCOMPARE(grid.Cells(0, 1), longText + "1998");
    QCOMPARE(grid.Cells(1, 2), longText + "1999");
    QCOMPARE(grid.Cells(2, 1), longText + "1994");
    grid.SetCells(1, 0, "Header");
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Header"));
    QCOMPARE(grid.model()->index(0, 0).data().toString(), ToQt(longText + "1998"));
}

// Numbers are kept as values and texts of a shared column once each; what
// is read back must be the very bytes written all the same.
void TLayerTest::cellsReadBackAsWritten_data() {
    QTest::addColumn<QByteArray>("text");
    for (const char* text : {"0", "7", "120", "1000000", "4294967295", "4294967296", "007", "00", "-3", "+5", "12abc",
                             " 12", "", "\xC0\xE1\xE2", "99999999999"}) {
        QTest::newRow(text[0] ? text : "empty") << QByteArray(text);
    }
    QTest::newRow("long text") << QByteArray(70, 'x');
    QTest::newRow("record larger than a chunk") << QByteArray(1 << 19, '\xE0');
}

void TLayerTest::cellsReadBackAsWritten() {
    QFETCH(QByteArray, text);
    const std::string bytes = text.toStdString();
    TStringGrid grid;
    grid.SetColCount(3);
    grid.SetColumnShared(1, true);
    grid.SetRowCount(4);
    grid.SetRowCells(1, {bytes, bytes, bytes});
    grid.SetRowCells(2, {"a", bytes, "b"});
    grid.SetCells(2, 3, bytes);
    for (int col = 0; col < 3; ++col) QVERIFY(grid.Cells(col, 1) == bytes);
    QVERIFY(grid.Cells(1, 2) == bytes);
    QVERIFY(grid.Cells(2, 2) == "b");
    QVERIFY(grid.Cells(2, 3) == bytes);
    QVERIFY(grid.Cells(0, 3).empty());
    QCOMPARE(grid.model()->index(0, 1).data().toString(), ToQt(bytes));
}

void TLayerTest::sharedColumnBeyondItsLimit() {
    TStringGrid grid;
    grid.SetColCount(2);
    grid.SetColumnShared(0, true);
    const int rows = 70000;  // more distinct texts than a shared column keeps
    grid.SetRowCount(rows + 1);
    {
        TGridUpdate update(grid);
        for (int r = 1; r <= rows; ++r) grid.SetRowCells(r, {Numbered("c", r % 66000), "n"});
    }
    for (int r : {1, 65535, 65999, 66000, 66001, rows}) QVERIFY(grid.Cells(0, r) == Numbered("c", r % 66000));
}

namespace {

// Rows for the long appends: long enough to be written in slices on
// several threads. Countries repeat, some longer than a lookup key, some
// too long to share, some empty; a stretch of the rows brings more
// distinct countries than a shared column keeps, so that the column fills
// up while the slices run; a few names need records of their own; the
// numbers run from INT32_MIN to INT32_MAX.
struct TLongRows {
    std::vector<std::string> Names;
    std::vector<std::string> Countries;
    std::vector<std::int32_t> Numbers;

    explicit TLongRows(int count) {
        const std::string longCountry = "\xD1\xF2\xF0\xE0\xED\xE0 \xF1 \xEE\xF7\xE5\xED\xFC \xE4\xEB\xE8\xED\xED\xFB\xEC";
        for (int i = 0; i < count; ++i) {
            std::string name = Numbered("g", i);
            if (i % 40000 == 7) name = std::string(20000, '\xE0') + name;  // larger than a quarter chunk
            if (i % 1000 == 3) name = std::to_string(i);                     // digits stay a text
            if (i % 997 == 1) name.clear();
            std::string country = Numbered("c", i % 300);
            if (i % 7 == 0) country = longCountry + std::to_string(i % 11);
            if (i % 13 == 0) country = std::string(70, 'x') + std::to_string(i % 5);
            if (i % 101 == 0) country.clear();
            if (i >= count / 3 && i < count / 3 + 70000) country = Numbered("d", i);
            std::int32_t number = i * 37 % 100000;
            if (i % 11 == 5) number = -number - 1;
            if (i == count / 2) number = INT32_MIN;
            if (i == count / 2 + 1) number = INT32_MAX;
            Names.push_back(std::move(name));
            Countries.push_back(std::move(country));
            Numbers.push_back(number);
        }
    }

    TStringGrid::TRowOfThree operator()(std::size_t i) const { return {Names[i], Countries[i], Numbers[i]}; }
};

// A grid of three columns, the second shared, whose header row and first
// rows already hold some of the texts to come.
void PrepareGrid(TStringGrid& grid) {
    grid.SetColCount(3);
    grid.SetColumnShared(1, true);
    grid.SetRowCount(2);
    grid.SetRowCells(0, {"Name", "c5", "Number"});
    for (int i = 0; i < 5; ++i) grid.AppendRow(Numbered("first", i), Numbered("c", i * 2), i);
}

}  // namespace

void TLayerTest::appendedRowsMatchRowsAddedOneByOne() {
    const int count = 400000;
    const TLongRows rows(count);
    TStringGrid oneByOne;
    PrepareGrid(oneByOne);
    {
        TGridUpdate update(oneByOne);
        for (int i = 0; i < count; ++i) {
            const TStringGrid::TRowOfThree row = rows(static_cast<std::size_t>(i));
            oneByOne.AppendRow(row.First, row.Second, row.Third);
        }
    }

    TStringGrid grid;
    PrepareGrid(grid);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    // The views hear of the new rows while the slices still write them: a
    // view that reads them then finds them empty.
    QStringList seenWhileWriting;
    connect(grid.model(), &QAbstractItemModel::rowsInserted, &grid, [&](const QModelIndex&, int firstRow, int lastRow) {
        for (int r : {firstRow, (firstRow + lastRow) / 2, lastRow}) {
            for (int c = 0; c < 3; ++c) seenWhileWriting << grid.model()->index(r, c).data().toString();
        }
    });
    {
        TGridUpdate update(grid);
        grid.AppendRows(static_cast<std::size_t>(count), rows);
        grid.SetRow(grid.RowCount() - 1);
    }
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(seenWhileWriting, QStringList(9, QString()));
    QCOMPARE(grid.RowCount(), oneByOne.RowCount());
    QCOMPARE(grid.model()->rowCount(), grid.RowCount() - 1);
    for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < 3; ++c) {
            if (grid.Cells(c, r) != oneByOne.Cells(c, r)) {
                QFAIL(qPrintable(QStringLiteral("cell %1,%2 differs").arg(c).arg(r)));
            }
        }
    }
    for (int r : {1, 6, 7, 8, count / 2 + 6, count / 2 + 7, count + 5}) {
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(grid.model()->index(r - 1, c).data().toString(), ToQt(oneByOne.Cells(c, r)));
        }
    }
    QVERIFY(grid.Cells(2, count / 2 + 6) == std::to_string(INT32_MIN));
    QVERIFY(grid.Cells(2, count / 2 + 7) == std::to_string(INT32_MAX));
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("c5"));
    // Rows written afterwards find the shared texts the slices added.
    grid.AppendRow("later", Numbered("d", count / 3 + 5), 1);
    QVERIFY(grid.Cells(1, grid.RowCount() - 2) == Numbered("d", count / 3 + 5));
}

void TLayerTest::appendThatFailsAddsNoRow() {
    const int count = 300000;
    const TLongRows rows(count);
    TStringGrid grid;
    PrepareGrid(grid);
    grid.SetRowCells(grid.RowCount() - 1, {"kept", "c1", "9"});
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int before = grid.RowCount();
    bool failed = false;
    {
        TGridUpdate update(grid);
        try {
            grid.AppendRows(static_cast<std::size_t>(count), [&](std::size_t i) {
                if (i == static_cast<std::size_t>(count) * 3 / 4) throw std::runtime_error("no more rows");
                return rows(i);
            });
        } catch (const std::runtime_error&) {
            failed = true;
        }
    }
    QVERIFY(failed);
    QCOMPARE(grid.RowCount(), before);
    QCOMPARE(grid.model()->rowCount(), before - 1);
    QVERIFY(grid.Cells(0, before - 1) == "kept");
    QVERIFY(grid.Cells(1, before - 1) == "c1");
    QVERIFY(grid.Cells(0, 1) == "first0");
    QCOMPARE(grid.model()->index(before - 2, 0).data().toString(), QStringLiteral("kept"));
    // The grid goes on as before.
    grid.AppendRow("next", "c2", 3);
    QVERIFY(grid.Cells(0, before - 1) == "next");
    QCOMPARE(grid.model()->rowCount(), before);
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
