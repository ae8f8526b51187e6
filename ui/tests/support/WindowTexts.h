// The texts that the window's controls and boxes show, as tests compare
// them.
#pragma once

#include <QList>
#include <QStringList>

class TListBox;
class TModalBoxes;
class TStringGrid;

// The three cells of a grid row.
QStringList RowTexts(const TStringGrid& grid, int row);
// Every row of the grid, the header row 0 first.
QList<QStringList> GridRows(const TStringGrid& grid);
// The entries of a list box in their order.
QStringList EntriesOf(const TListBox& list);
// The texts of the message boxes seen so far.
QStringList TextsOf(const TModalBoxes& boxes);
