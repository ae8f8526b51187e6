/*
 * Gathers displayed texts into Qt lists, converting code page 1251 bytes with ToQt, so that tests
 * can compare them whole.
 */
#include "WindowTexts.h"

#include "Cp1251Text.h"
#include "ListBox.h"
#include "ModalBoxes.h"
#include "StringGrid.h"

QStringList RowTexts(const TStringGrid& grid, int row) {
    // Cells is empty outside the grid, so a row past the end still gives three strings, all empty.
    return {ToQt(grid.Cells(0, row)), ToQt(grid.Cells(1, row)), ToQt(grid.Cells(2, row))};
}

QList<QStringList> GridRows(const TStringGrid& grid) {
    QList<QStringList> rows;
    // RowCount includes the header: 2 model rows give 3 entries.
    for (int row = 0; row < grid.RowCount(); ++row) rows << RowTexts(grid, row);
    return rows;
}

QStringList EntriesOf(const TListBox& list) {
    QStringList entries;
    for (int i = 0; i < list.Count(); ++i) entries << ToQt(list.Item(i));
    return entries;
}

QStringList TextsOf(const TModalBoxes& boxes) {
    QStringList texts;
    for (const auto& box : boxes.Seen()) texts << box.Text;
    return texts;
}
