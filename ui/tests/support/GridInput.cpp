/*
 * Turns grid rows into viewport points and sends mouse events there; clicks and drags both rely on
 * RowCentre to bring the row into view.
 */
#include "GridInput.h"

#include <QMouseEvent>
#include <QTest>

#include "StringGrid.h"

QPoint RowCentre(TStringGrid& grid, int row) {
    // Grid row 3 is model row 2, as the model does not count the header. Scrolling comes first
    // because visualRect depends on the scroll position.
    grid.scrollTo(grid.model()->index(row - 1, 0));
    return grid.visualRect(grid.model()->index(row - 1, 0)).center();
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
