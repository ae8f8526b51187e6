// The string grid as a view: the current row stays on screen through
// every key; cells stand under their header columns, also when scrolled
// across; the highlight is painted where it is.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "GridInput.h"
#include "StringGrid.h"

namespace {

// Rows made up on demand.
class TMadeUpRows : public QAbstractTableModel {
public:
    explicit TMadeUpRows(int rows) : FRows(rows) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : FRows; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (role != Qt::DisplayRole) return {};
        return QStringLiteral("r%1c%2").arg(index.row() + 1).arg(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return QStringLiteral("h%1").arg(section);
    }

private:
    int FRows;
};

struct TBigGrid {
    explicit TBigGrid(int rows) : Model(rows) {
        Grid.setModel(&Model);
        for (int col = 0; col < 3; ++col) Grid.setColumnWidth(col, 100);
        Grid.resize(400, 300);
        Grid.show();
    }
    TMadeUpRows Model;
    TStringGrid Grid;
};

// The view's index of a grid row's first cell: its model holds the rows shown, from the scroll bar's value on.
QModelIndex Shown(TStringGrid& grid, int row) {
    return grid.model()->index(row - 1 - grid.verticalScrollBar()->value(), 0);
}

// Whether grid row `row` is wholly inside the viewport.
bool WhollyShown(TStringGrid& grid, int row) {
    const QRect cell = grid.visualRect(Shown(grid, row));
    return grid.viewport()->rect().contains(cell);
}

}  // namespace

class TStringGridTest : public QObject {
    Q_OBJECT

private slots:
    void keysKeepTheCurrentRowOnScreen_data();
    void keysKeepTheCurrentRowOnScreen();
    void wheelScrollsAndKeepsTheCurrentRow();
    void clickBelowTheLastRowChangesNothing();
    void viewHoldsOnlyTheRowsInSight();
    void cellsStandUnderTheirColumns();
    void paintsTheHighlight();
};

// The viewport of the 400 x 300 grid shows 11 rows whole, a page key
// moves 10; `top` is the scroll bar's value after the keys, the model row
// at the top.
void TStringGridTest::keysKeepTheCurrentRowOnScreen_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("top");
    QTest::newRow("down past the page") << QList<int>(15, Qt::Key_Down) << 16 << 5;
    QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << 11 << 0;
    QTest::newRow("page down twice, up") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Up} << 20 << 10;
    QTest::newRow("end") << QList<int>{Qt::Key_End} << 500 << 489;
    QTest::newRow("end, page up") << QList<int>{Qt::Key_End, Qt::Key_PageUp} << 490 << 489;
    QTest::newRow("end, home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 1 << 0;
    QTest::newRow("end, up past the page") << QList<int>{Qt::Key_End} + QList<int>(20, Qt::Key_Up) << 480 << 479;
}

// After every key the current row is shown whole, and the grid scrolled no
// further than it had to.
void TStringGridTest::keysKeepTheCurrentRowOnScreen() {
    QFETCH(QList<int>, keys);
    QFETCH(int, row);
    QFETCH(int, top);
    TBigGrid big(500);
    QVERIFY(QTest::qWaitForWindowExposed(&big.Grid));
    TStringGrid& grid = big.Grid;
    QCOMPARE(grid.viewport()->height() / 24, 11);
    for (const int key : keys) {
        QTest::keyClick(grid.viewport(), static_cast<Qt::Key>(key));
        QVERIFY2(WhollyShown(grid, grid.Row()), qPrintable(QString::number(grid.Row())));
    }
    QCOMPARE(grid.Row(), row);
    QCOMPARE(grid.verticalScrollBar()->value(), top);
    const QRect cell = grid.visualRect(Shown(grid, row));
    QCOMPARE(grid.indexAt(cell.center()), Shown(grid, row));
}

// The wheel scrolls the rows, not the current row; a click then lands on
// the row under the pointer.
void TStringGridTest::wheelScrollsAndKeepsTheCurrentRow() {
    TBigGrid big(100);
    QVERIFY(QTest::qWaitForWindowExposed(&big.Grid));
    TStringGrid& grid = big.Grid;
    const QPoint at = grid.viewport()->rect().center();
    QWheelEvent wheel(at, grid.viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid.viewport(), &wheel);
    const int top = grid.verticalScrollBar()->value();
    QVERIFY(top > 0);
    QCOMPARE(grid.Row(), 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QCOMPARE(grid.Row(), top + 1);
    QCOMPARE(grid.verticalScrollBar()->value(), top);
}

void TStringGridTest::clickBelowTheLastRowChangesNothing() {
    TBigGrid big(3);
    QVERIFY(QTest::qWaitForWindowExposed(&big.Grid));
    TStringGrid& grid = big.Grid;
    ClickRow(grid, 2);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 3 * 24 + 5));
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(grid.HighlightBottom(), 2);
    QVERIFY(!grid.indexAt(QPoint(10, 3 * 24 + 5)).isValid());
    QCOMPARE(grid.verticalScrollBar()->maximum(), 0);
}

// Qt's view has a page of a million rows, the vertical scroll bar stands for all of them, and what is
// clicked, highlighted and painted on the page is the grid's row there.
void TStringGridTest::viewHoldsOnlyTheRowsInSight() {
    TBigGrid big(1000000);
    QVERIFY(QTest::qWaitForWindowExposed(&big.Grid));
    TStringGrid& grid = big.Grid;
    QScrollBar* down = grid.verticalScrollBar();
    QCOMPARE(grid.model()->rowCount(), 12);  // 11 whole and the one cut by the bottom
    QCOMPARE(down->maximum(), 1000000 - 11);
    const auto textAt = [&grid](int viewRow) { return grid.indexAt(QPoint(10, viewRow * 24 + 5)).data().toString(); };

    down->setValue(500000);  // the scroll bar's handle dragged
    QCOMPARE(grid.Row(), 1);
    QCOMPARE(textAt(0), QStringLiteral("r500001c0"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 2 * 24 + 5));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 5));
    QCOMPARE(grid.Row(), 500003);
    QCOMPARE(grid.HighlightTop(), 500001);
    QCOMPARE(grid.Cells(0, 500003), std::string("r500003c0"));
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 3);

    // Scrolled on, the page keeps the part of the highlight that it shows.
    const QPoint at = grid.viewport()->rect().center();
    QWheelEvent wheel(at, grid.viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid.viewport(), &wheel);
    QCOMPARE(down->value(), 500003);
    QCOMPARE(textAt(0), QStringLiteral("r500004c0"));
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 0);
    QTest::keyClick(grid.viewport(), Qt::Key_Up);
    QCOMPARE(grid.Row(), 500002);
    QCOMPARE(down->value(), 500001);

    // Shift with an arrow shows the current row that it moves, with the end of the highlight still in view.
    down->setValue(500000);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QTest::keyClick(grid.viewport(), Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(grid.Row(), 500000);
    QCOMPARE(grid.HighlightBottom(), 500001);
    QCOMPARE(down->value(), 499999);

    QTest::keyClick(grid.viewport(), Qt::Key_End);
    QCOMPARE(down->value(), 1000000 - 11);
    QCOMPARE(textAt(10), QStringLiteral("r1000000c0"));
    QCOMPARE(grid.model()->rowCount(), 11);

    // Taller, the grid shows more rows, the last still at the bottom.
    grid.resize(400, 600);
    const int whole = grid.viewport()->height() / 24;
    QTRY_COMPARE(down->maximum(), 1000000 - whole);
    QCOMPARE(whole, 23);
    QCOMPARE(textAt(whole - 1), QStringLiteral("r1000000c0"));
    QVERIFY(WhollyShown(grid, 1000000));
}

// Cells follow the header's sections: resized, and scrolled across.
void TStringGridTest::cellsStandUnderTheirColumns() {
    TBigGrid big(10);
    QVERIFY(QTest::qWaitForWindowExposed(&big.Grid));
    TStringGrid& grid = big.Grid;
    const QHeaderView* header = grid.horizontalHeader();
    grid.setColumnWidth(0, 50);
    QCOMPARE(grid.visualRect(grid.model()->index(0, 1)).topLeft(), QPoint(50, 0));
    QCOMPARE(header->geometry().bottom() + 1, grid.viewport()->geometry().top());
    QCOMPARE(header->height(), 24);

    grid.setColumnWidth(2, 600);  // wider than the grid: it scrolls across
    QScrollBar* across = grid.horizontalScrollBar();
    QTRY_COMPARE(across->maximum(), 750 - grid.viewport()->width());
    across->setValue(120);
    QCOMPARE(header->offset(), 120);
    QCOMPARE(grid.visualRect(grid.model()->index(3, 2)).topLeft(), QPoint(30, 3 * 24));
    QCOMPARE(grid.indexAt(QPoint(29, 3 * 24 + 1)), grid.model()->index(3, 1));
    QCOMPARE(grid.indexAt(QPoint(31, 3 * 24 + 1)), grid.model()->index(3, 2));
    // Moving the current row brings its first cell back into view.
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    QCOMPARE(across->value(), 0);
}

// The highlighted rows are painted in the highlight colour, the others not.
void TStringGridTest::paintsTheHighlight() {
    TBigGrid big(6);
    QVERIFY(QTest::qWaitForWindowExposed(&big.Grid));
    TStringGrid& grid = big.Grid;
    grid.activateWindow();
    grid.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    ClickRow(grid, 2);
    ClickRow(grid, 4, Qt::ShiftModifier);
    const QImage shown = grid.viewport()->grab().toImage();
    const QColor highlight = grid.palette().color(QPalette::Active, QPalette::Highlight);
    for (int row = 1; row <= 6; ++row) {
        // Near the end of the last column, past its text.
        const QColor seen = shown.pixelColor(290, (row - 1) * 24 + 12);
        const bool lit = row >= 2 && row <= 4;
        QVERIFY2(lit == (seen == highlight), qPrintable(QStringLiteral("row %1: %2").arg(row).arg(seen.name())));
    }
}

QTEST_MAIN(TStringGridTest)
#include "tst_stringgrid.moc"
