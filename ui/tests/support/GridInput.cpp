#include "GridInput.h"

#include <algorithm>

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include "StringGrid.h"

// Scrolled so that the row is wholly shown; the view's model holds the rows shown, from the scroll bar's value on.
QPoint RowCentre(TStringGrid& grid, int row) {
    QScrollBar* down = grid.verticalScrollBar();
    const int whole = grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize();
    down->setValue(std::clamp(down->value(), row - whole, row - 1));
    return grid.visualRect(grid.model()->index(row - 1 - down->value(), 0)).center();
}

void ClickRow(TStringGrid& grid, int row, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, RowCentre(grid, row));
}

void DragRows(TStringGrid& grid, int fromRow, int toRow) {
    QWidget* viewport = grid.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, RowCentre(grid, fromRow));
    // QTest::mouseMove sends no buttons; a drag needs them held.
    const QPoint to = RowCentre(grid, toRow);
    // A move changes no button, hence NoButton; the held left button goes in the argument after
    // it.
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
}
