// Real mouse input on a string grid, by grid row (row 1 is the first row
// under the header).
#pragma once

#include <QPoint>
#include <Qt>

class TStringGrid;

// The centre of a grid row's first cell, in the grid's viewport.
QPoint RowCentre(TStringGrid& grid, int row);

void ClickRow(TStringGrid& grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Presses on one row, moves to another with the button held, releases.
void DragRows(TStringGrid& grid, int fromRow, int toRow);
