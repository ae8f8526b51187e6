// What a screen reader hears: the grid, the country list and every input
// field of both dialogs are named by the caption beside them, and naming
// them changes nothing on screen; the grid reads as a table of the goods
// whose selection is the grid's highlight.
#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "ComboBox.h"
#include "CountryEditor.h"
#include "FolderFiles.h"
#include "GoodEditor.h"
#include "GridInput.h"
#include "ListBox.h"
#include "Main.h"
#include "ModalBoxes.h"
#include "SpinEdit.h"
#include "StringGrid.h"
#include "support/ScratchFolder.h"

namespace {

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// The label looks the same naming its field as naming nothing.
void CheckLooksUnnamed(QLabel* label) {
    QVERIFY2(!label->text().contains(QLatin1Char('&')), qPrintable(label->text()));
    const QImage named = label->grab().toImage();
    QWidget* const buddy = label->buddy();
    label->setBuddy(nullptr);
    const QImage unnamed = label->grab().toImage();
    label->setBuddy(buddy);
    QCOMPARE(named, unnamed);
}

void CheckNamedBy(QWidget* field, QLabel* label) {
    QVERIFY(label->buddy() == field);
    QCOMPARE(AccessibleName(field), label->text());
    CheckLooksUnnamed(label);
}

QString CellText(QAccessibleTableInterface* table, int row, int column) {
    QAccessibleInterface* cell = table->cellAt(row, column);
    return cell != nullptr ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>");
}

}  // namespace

class TAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void windowNamesGridAndList();
    void goodEditorNamesItsFields();
    void countryEditorNamesItsField();
    void gridReadsAsATable();
    void gridTableFollowsTheRegister();
};

void TAccessibleTest::windowNamesGridAndList() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), GoodsFileOf({{"Чай", "Индия", 3}}));
    TWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CheckNamedBy(window.StringGrid1, window.Label1);
    CheckNamedBy(window.ListBox1, window.Label2);
    QCOMPARE(AccessibleName(window.StringGrid1), QString::fromUtf8("Товары"));
    QCOMPARE(AccessibleName(window.ListBox1), QString::fromUtf8("Страны"));
    // The buttons keep their captions as names.
    QCOMPARE(AccessibleName(window.BtnGoodAdd), QString::fromUtf8("Добавить"));
}

void TAccessibleTest::goodEditorNamesItsFields() {
    TGoodEditDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CheckNamedBy(dialog.Edit1, dialog.Label1);
    CheckNamedBy(dialog.ComboBox1, dialog.Label2);
    CheckNamedBy(dialog.SpinEdit1, dialog.Label3);
    QCOMPARE(AccessibleName(dialog.Edit1), QString::fromUtf8("Наименование"));
    QCOMPARE(AccessibleName(dialog.ComboBox1), QString::fromUtf8("Страна-импортёр"));
    QCOMPARE(AccessibleName(dialog.SpinEdit1), QString::fromUtf8("Количество единиц товара, шт."));
}

void TAccessibleTest::countryEditorNamesItsField() {
    TEditCountryDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CheckNamedBy(dialog.Edit1, dialog.Label1);
    QCOMPARE(AccessibleName(dialog.Edit1), QString::fromUtf8("Введите название страны"));
}

// The table's rows are the grid's rows under the header (the empty last
// row too), its column headers the header row, its selection the
// highlight.
void TAccessibleTest::gridReadsAsATable() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"),
              GoodsFileOf({{"Чай", "Индия", 3}, {"Кофе", "Бразилия", 70}, {"Рис", "Китай", 5}}));
    TWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TStringGrid& grid = *window.StringGrid1;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&grid);
    QCOMPARE(accessible->role(), QAccessible::Table);
    QAccessibleTableInterface* table = accessible->tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->columnDescription(1), QString::fromUtf8("Страна-импортёр"));
    QCOMPARE(CellText(table, 1, 0), QString::fromUtf8("Кофе"));
    QCOMPARE(CellText(table, 1, 1), QString::fromUtf8("Бразилия"));
    QCOMPARE(CellText(table, 2, 2), QStringLiteral("5"));
    QCOMPARE(CellText(table, 3, 0), QString());  // the empty last row
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cellAt: invalid index")));
    QVERIFY(table->cellAt(4, 0) == nullptr);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cellAt: invalid index")));
    QVERIFY(table->cellAt(0, 3) == nullptr);

    const QList<QAccessibleInterface*> headers = table->cellAt(0, 2)->tableCellInterface()->columnHeaderCells();
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers.front()->role(), QAccessible::ColumnHeader);
    QCOMPARE(headers.front()->text(QAccessible::Name), QString::fromUtf8("Количество"));

    // The selection is the grid's highlight, moved by real clicks.
    QCOMPARE(table->selectedRows(), QList<int>{3});
    ClickRow(grid, 2);
    ClickRow(grid, 3, Qt::ShiftModifier);
    QCOMPARE(table->selectedRows(), (QList<int>{1, 2}));
    QVERIFY(table->isRowSelected(1));
    QVERIFY(!table->isRowSelected(0));
    QCOMPARE(table->selectedCellCount(), 6);
    QVERIFY(table->cellAt(1, 2)->state().selected);
    QVERIFY(!table->cellAt(0, 2)->state().selected);
    QVERIFY(table->cellAt(1, 0)->state().focused);
    QCOMPARE(accessible->focusChild(), table->cellAt(1, 0));
}

// After a command the table has the register's rows as they now are, and
// its selection is the refilled grid's.
void TAccessibleTest::gridTableFollowsTheRegister() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), GoodsFileOf({{"Чай", "Индия", 3}, {"Кофе", "Бразилия", 70}}));
    TWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(window.StringGrid1)->tableInterface();
    QCOMPARE(table->rowCount(), 3);
    ClickRow(*window.StringGrid1, 1);
    QTest::mouseClick(window.BtnGoodDelete, Qt::LeftButton);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->selectedRows(), QList<int>{1});
}

QTEST_MAIN(TAccessibleTest)
#include "tst_accessible.moc"
