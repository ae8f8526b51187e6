/*
 * Compares the grid with the goods collection, then checks the current row, the highlight and the
 * buttons.
 */
#include "WindowState.h"

#include <QPushButton>
#include <QtTest>

#include "Cp1251Text.h"
#include "Goods.h"
#include "Main.h"
#include "StringGrid.h"
#include "WindowTexts.h"

void VerifyRefilled(TWindow& window) {
    TStringGrid& grid = *window.StringGrid1;
    TGoods& goods = window.Goods();
    // The header and the empty last row add two: 3 goods make 5 rows. A failed QCOMPARE returns at
    // once, so no row is read after a wrong count.
    QCOMPARE(grid.RowCount(), goods.Count() + 2);
    // Goods count from 1, like the grid rows under the header, so one index serves both.
    for (int i = 1; i <= goods.Count(); ++i) {
        const TGood& good = goods.Get(i);
        QCOMPARE(RowTexts(grid, i),
                 (QStringList{ToQt(good.Name()), ToQt(good.Country()), QString::number(good.Quantity())}));
    }
    const int last = grid.RowCount() - 1;
    QCOMPARE(RowTexts(grid, last), QStringList(3, QString()));
    QCOMPARE(grid.Row(), last);
    QCOMPARE(grid.HighlightTop(), last);
    QCOMPARE(grid.HighlightBottom(), last);
    QVERIFY(!window.BtnGoodEdit->isEnabled());
    QVERIFY(!window.BtnGoodDelete->isEnabled());
}
