// What a screen reader hears: the grid, the country list and every input
// field of both dialogs are named by the caption beside them, and naming
// them changes nothing on screen; the grid reads as a table of the goods
// whose selection is the grid's highlight, each row described by its
// cells; the window is a frame, the buttons say what they act on, the
// quantity field reads its value; a text cut short on screen is read, and
// shown as a tooltip, whole.
#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>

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
    void windowIsAFrameAndButtonsSayWhatTheyActOn();
    void gridRowIsDescribedByItsCells();
    void quantityFieldReadsItsValue_data();
    void quantityFieldReadsItsValue();
    void wholeTexts_data();
    void wholeTexts();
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

void TAccessibleTest::windowIsAFrameAndButtonsSayWhatTheyActOn() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), QByteArray());
    TWindow window;
    QCOMPARE(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Window);
    const std::pair<QPushButton*, const char*> described[] = {
        {window.BtnGoodAdd, "Добавить товар"},           {window.BtnGoodEdit, "Редактировать товар"},
        {window.BtnGoodDelete, "Удалить товар"},         {window.BtnCountryAdd, "Добавить страну"},
        {window.BtnCountryEdit, "Редактировать страну"}, {window.BtnCountryDelete, "Удалить страну"}};
    for (const auto& [button, description] : described) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(accessible->text(QAccessible::Description), QString::fromUtf8(description));
        QCOMPARE(accessible->text(QAccessible::Name), button->text());
    }
}

// The cell that takes the focus as the keys move the current row tells the
// whole row.
void TAccessibleTest::gridRowIsDescribedByItsCells() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), GoodsFileOf({{"Чай", "Индия", 3}, {"Кофе", "Бразилия", 70}}));
    TWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(window.StringGrid1);
    QCOMPARE(grid->focusChild()->text(QAccessible::Description), QString::fromUtf8("Пустая строка"));
    QTest::keyClick(window.StringGrid1, Qt::Key_Up);
    QAccessibleInterface* focused = grid->focusChild();
    QCOMPARE(focused->text(QAccessible::Name), QString::fromUtf8("Кофе"));
    QCOMPARE(focused->text(QAccessible::Description),
             QString::fromUtf8("Наименование: Кофе, Страна-импортёр: Бразилия, Количество: 70"));
    QCOMPARE(grid->tableInterface()->cellAt(0, 2)->text(QAccessible::Description),
             QString::fromUtf8("Наименование: Чай, Страна-импортёр: Индия, Количество: 3"));
}

// The value is what the field's text reads as, which is what a save stores.
void TAccessibleTest::quantityFieldReadsItsValue_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::newRow("a number") << QStringLiteral("120") << 120;
    QTest::newRow("above the range, before leaving") << QStringLiteral("2000000") << 2000000;
    QTest::newRow("not a whole number") << QStringLiteral("12") + QLocale().decimalPoint() + QStringLiteral("5") << 0;
}

void TAccessibleTest::quantityFieldReadsItsValue() {
    QFETCH(QString, typed);
    QFETCH(int, value);
    TGoodEditDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.SpinEdit1->setFocus();
    QTest::keyClick(dialog.SpinEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.SpinEdit1, typed);
    QAccessibleValueInterface* field = QAccessible::queryAccessibleInterface(dialog.SpinEdit1)->valueInterface();
    QVERIFY(field != nullptr);
    QCOMPARE(field->currentValue().toInt(), value);
    QCOMPARE(field->minimumValue().toInt(), 0);
    QCOMPARE(field->maximumValue().toInt(), 1000000);
}

namespace {

const QString kLongName = QString::fromUtf8("Печенье овсяное с изюмом и мёдом");  // 32 characters

// The tooltip that the view shows for the point, or "<none>".
QString ToolTipAt(QAbstractItemView& view, QPoint point) {
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QStringLiteral("<an earlier one stays>");
    QHelpEvent help(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
    QApplication::sendEvent(view.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QStringLiteral("<none>");
}

}  // namespace

void TAccessibleTest::wholeTexts_data() {
    QTest::addColumn<QString>("view");  // the grid, the country list, or the good editor's drop-down
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("a cut grid cell") << QStringLiteral("grid") << 1 << kLongName;
    QTest::newRow("a whole grid cell") << QStringLiteral("grid") << 0 << QStringLiteral("<none>");
    QTest::newRow("a cut list entry") << QStringLiteral("list") << 1 << kLongName;
    QTest::newRow("a whole list entry") << QStringLiteral("list") << 0 << QStringLiteral("<none>");
    QTest::newRow("a cut drop-down entry") << QStringLiteral("drop-down") << 1 << kLongName;
    QTest::newRow("a whole drop-down entry") << QStringLiteral("drop-down") << 0 << QStringLiteral("<none>");
}

// A name of 32 characters, as a good's name and as a country's.
void TAccessibleTest::wholeTexts() {
    QFETCH(QString, view);
    QFETCH(int, row);
    QFETCH(QString, tooltip);
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"),
              GoodsFileOf(
                  {{"Чай", "Индия", 3}, {"Печенье овсяное с изюмом и мёдом", "Печенье овсяное с изюмом и мёдом", 7}}));
    TWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TGoodEditDialog dialog(&window);
    dialog.Setup(nullptr, window.ListBox1);
    QAbstractItemView* shown = nullptr;
    QModelIndex index;
    if (view == QStringLiteral("grid")) {
        shown = window.StringGrid1;
        index = shown->model()->index(row, 0);
    } else if (view == QStringLiteral("list")) {
        shown = window.ListBox1;
        index = shown->model()->index(row, 0);
    } else {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.ComboBox1->showPopup();
        shown = dialog.ComboBox1->view();
        QTRY_VERIFY(shown->isVisible());
        index = shown->model()->index(row, 0);
    }
    QCOMPARE(ToolTipAt(*shown, shown->visualRect(index).center()), tooltip);
    // A screen reader reads the entry whole, cut or not.
    const QString whole = index.data().toString();
    QVERIFY(whole == kLongName || row == 0);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(shown);
    QStringList names;
    for (int i = 0; i < accessible->childCount(); ++i) names << accessible->child(i)->text(QAccessible::Name);
    QVERIFY2(names.contains(whole), qPrintable(names.join(u'|')));
}

QTEST_MAIN(TAccessibleTest)
#include "tst_accessible.moc"
