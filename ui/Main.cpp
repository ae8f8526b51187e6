/*
 * Builds the main window and carries out its commands. The constructor makes the controls,
 * connects them, then loads the goods, in that order, since each step uses what the one before
 * made. A goods command changes FGoods in memory, then SaveAndShowGoods writes the file and
 * refills the grid, whose last row is empty. Grid row n is register index n, so the grid must be
 * refilled after a change before the next command reads Row(). Country commands change the list
 * box alone.
 */
#include "Main.h"

#include <algorithm>

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "CountryEditor.h"
#include "Cp1251Text.h"
#include "ErrorDisplay.h"
#include "Fonts.h"
#include "GoodEditor.h"
#include "GoodsTable.h"
#include "Guard.h"
#include "ListBox.h"
#include "ModalForm.h"
#include "ScreenFit.h"
#include "StringGrid.h"

namespace {

// The client area the layout was designed for.
constexpr QSize kClientSize(930, 336);

// A plain top-level widget reads as a "filler" to a screen reader; the main window is a frame.
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object) {
    // Null leaves the object to the other factories and Qt's own. The widget check comes first
    // because the cast below is unchecked.
    if (className != QLatin1String("TWindow") || !object->isWidgetType()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

TWindow::TWindow(QWidget* parent) : QWidget(parent) {
    [[maybe_unused]] static const bool accessibleInstalled = [] {
        QAccessible::installFactory(MainWindowAccessible);
        return true;
    }();
    BuildControls();
    ConnectHandlers();
    Guarded([this] { FormCreate(); });
}

// The grid and its table are deleted first: they read the register, which the members free before Qt deletes children.
TWindow::~TWindow() { delete StringGrid1; }

void TWindow::BuildControls() {
    setObjectName(QStringLiteral("Window"));
    setWindowTitle(QStringLiteral("Закромник"));
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 16));
    // Qt holds back a hidden widget's resize event until it is shown, so this resize does not run
    // PlaceControls while the control pointers are still unset.
    PlaceOnScreen(*this, QPoint(176, 221), kClientSize);

    Label1 = Place(new QLabel(QStringLiteral("Товары"), this), "Label1", {});
    StringGrid1 = Place(new TStringGrid(this), "StringGrid1", {});
    FGoodsTable = new TGoodsTable(StringGrid1);
    StringGrid1->setModel(FGoodsTable);
    ListBox1 = Place(new TListBox(this), "ListBox1", {});
    Label2 = Place(new QLabel(QStringLiteral("Страны"), this), "Label2", {});

    GroupBox1 = Place(new QGroupBox(QStringLiteral("Товары"), this), "GroupBox1", {});
    BtnGoodAdd = Place(new QPushButton(QStringLiteral("Добавить"), GroupBox1), "BtnGoodAdd", {8, 24, 129, 25});
    BtnGoodEdit = Place(new QPushButton(QStringLiteral("Редактировать"), GroupBox1), "BtnGoodEdit", {8, 56, 129, 25});
    BtnGoodDelete = Place(new QPushButton(QStringLiteral("Удалить"), GroupBox1), "BtnGoodDelete", {8, 88, 129, 25});
    BtnGoodSort = Place(new QPushButton(QStringLiteral("Сортировать"), GroupBox1), "BtnGoodSort", {8, 120, 129, 25});

    GroupBox2 = Place(new QGroupBox(QStringLiteral("Страны"), this), "GroupBox2", {});
    BtnCountryAdd = Place(new QPushButton(QStringLiteral("Добавить"), GroupBox2), "BtnCountryAdd", {8, 24, 129, 25});
    BtnCountryEdit =
        Place(new QPushButton(QStringLiteral("Редактировать"), GroupBox2), "BtnCountryEdit", {8, 56, 129, 25});
    BtnCountryDelete =
        Place(new QPushButton(QStringLiteral("Удалить"), GroupBox2), "BtnCountryDelete", {8, 88, 129, 25});
    // Gives the controls made with {} their first geometry; the buttons keep theirs, which counts
    // from the group box's corner and so moves with it.
    PlaceControls();
    EnableGoodButtons(false);
    EnableCountryButtons(false);

    // A screen reader takes an item view's name only from its accessible name.
    Label1->setBuddy(StringGrid1);
    Label2->setBuddy(ListBox1);
    StringGrid1->setAccessibleName(Label1->text());
    ListBox1->setAccessibleName(Label2->text());
    // The two sets of buttons have the same captions; what they act on tells them apart.
    BtnGoodAdd->setAccessibleDescription(QStringLiteral("Добавить товар"));
    BtnGoodEdit->setAccessibleDescription(QStringLiteral("Редактировать товар"));
    BtnGoodDelete->setAccessibleDescription(QStringLiteral("Удалить товар"));
    BtnCountryAdd->setAccessibleDescription(QStringLiteral("Добавить страну"));
    BtnCountryEdit->setAccessibleDescription(QStringLiteral("Редактировать страну"));
    BtnCountryDelete->setAccessibleDescription(QStringLiteral("Удалить страну"));

    QWidget* const order[] = {StringGrid1, ListBox1,      BtnGoodAdd,     BtnGoodEdit,     BtnGoodDelete,
                              BtnGoodSort, BtnCountryAdd, BtnCountryEdit, BtnCountryDelete};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    StringGrid1->setFocus();
}

// The designed places; what is anchored right moves with the window, what is anchored to both sides stretches.
// Labels take the size of their text, at least the designed one.
void TWindow::PlaceControls() {
    // Growth over the designed size, negative when smaller. At 1030 pixels wide dx is 100: the
    // grid becomes 679 wide and the list box starts at 694. At 300 wide dx is -630, and 579 - 630
    // = -51 is raised to 0.
    const int dx = width() - kClientSize.width();
    const int dy = height() - kClientSize.height();
    Label1->setGeometry(8, 16, std::max(56, Label1->sizeHint().width()), 18);
    StringGrid1->setGeometry(8, 40, std::max(0, 579 + dx), std::max(0, 288 + dy));
    ListBox1->setGeometry(594 + dx, 40, 185, std::max(0, 288 + dy));
    Label2->setGeometry(594 + dx, 16, std::max(57, Label2->sizeHint().width()), Label2->sizeHint().height());
    GroupBox1->setGeometry(784 + dx, 32, 145, 161);
    GroupBox2->setGeometry(785 + dx, 200, 145, std::max(0, 125 + dy));
}

void TWindow::resizeEvent(QResizeEvent*) { PlaceControls(); }

// Enter on a focused button presses it, once however long it is held, as Space does.
void TWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; Shift+Enter and the
    // like go to the base class.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || button == nullptr) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat()) button->click();
}

void TWindow::ConnectHandlers() {
    ConnectGuarded(StringGrid1, &TStringGrid::SelectCell, this, &TWindow::StringGrid1SelectCell);
    ConnectGuarded(ListBox1, &TListBox::Click, this, &TWindow::ListBox1Click);
    ConnectGuarded(BtnGoodDelete, &QPushButton::clicked, this, &TWindow::BtnGoodDeleteClick);
    ConnectGuarded(BtnGoodSort, &QPushButton::clicked, this, &TWindow::BtnGoodSortClick);
    ConnectGuarded(BtnCountryDelete, &QPushButton::clicked, this, &TWindow::BtnCountryDeleteClick);
    ConnectGuarded(BtnGoodAdd, &QPushButton::clicked, this, &TWindow::BtnGoodAddClick);
    ConnectGuarded(BtnGoodEdit, &QPushButton::clicked, this, &TWindow::BtnGoodEditClick);
    ConnectGuarded(BtnCountryAdd, &QPushButton::clicked, this, &TWindow::BtnCountryAddClick);
    ConnectGuarded(BtnCountryEdit, &QPushButton::clicked, this, &TWindow::BtnCountryEditClick);
}

void TWindow::EnableGoodButtons(bool enabled) {
    BtnGoodEdit->setEnabled(enabled);
    BtnGoodDelete->setEnabled(enabled);
}

void TWindow::EnableCountryButtons(bool enabled) {
    BtnCountryEdit->setEnabled(enabled);
    BtnCountryDelete->setEnabled(enabled);
}

void TWindow::FormCreate() {
    try {
        StringGrid1->setColumnWidth(0, 200);
        StringGrid1->setColumnWidth(1, 200);
        StringGrid1->setColumnWidth(2, 100);
        FGoodsFile.Assign("goods.txt");
        FGoodsFile.RemoveLeftTemporary();
        FGoods.LoadFromFile(FGoodsFile);
        ShowGoods();
        // Skipped when the load fails, but not when ShowGoods does, as that shows its own error.
        // ShowCountries appends without clearing, so a second run would list each country twice.
        ShowCountries();
    } catch (const std::exception& error) {
        ShowErrorBox(this, QStringLiteral("Ошибка"), MessageOf(error));
    }
}

void TWindow::ShowGoods() {
    try {
        FGoodsTable->Show(FGoods);
        // The last row is the empty one: with 3 goods RowCount() is 4 and row 3 becomes current.
        // The buttons are then switched off directly, without counting on SelectCell.
        StringGrid1->SetRow(StringGrid1->RowCount() - 1);
        EnableGoodButtons(false);
    } catch (const std::exception& error) {
        EnableGoodButtons(StringGrid1->Row() < StringGrid1->RowCount() - 1);  // as the refill left the current row
        ShowErrorBox(this, QStringLiteral("Ошибка"), MessageOf(error));
    }
}

void TWindow::ShowCountries() {
    for (const std::string& country : FGoods.GetCountries()) ListBox1->AddItem(country);
}

// The grid is refilled also when the save fails, so that its rows never stand for goods the register lost.
void TWindow::SaveAndShowGoods() {
    // Only the save is inside the try: a slot of SaveEnded that threw in there would have the
    // signal raised twice.
    try {
        FGoods.SaveToFile(FGoodsFile);
    } catch (...) {
        emit SaveEnded();
        // ShowGoods handles its own errors, so the throw below still passes on the save's error,
        // which the guarded connection shows after the refill.
        ShowGoods();
        throw;
    }
    emit SaveEnded();
    ShowGoods();
}

// ARow is the row being selected; with 3 goods, 2 turns the buttons on and 3, the empty row, turns
// them off.
void TWindow::StringGrid1SelectCell(int, int ARow, bool&) { EnableGoodButtons(ARow < StringGrid1->RowCount() - 1); }

// Click comes from the user alone, so code that clears the selection must switch the buttons off
// itself, as the delete and add handlers below do.
void TWindow::ListBox1Click() { EnableCountryButtons(true); }

void TWindow::BtnCountryDeleteClick() {
    if (const int selected = ListBox1->ItemIndex(); selected >= 0) delete ListBox1->takeItem(selected);
    // Taking the current entry makes QListWidget move on to a neighbour; clearing that keeps the
    // selection in step with the disabled buttons.
    ListBox1->SetItemIndex(-1);
    EnableCountryButtons(false);
}

void TWindow::BtnGoodDeleteClick() {
    FGoods.Delete(StringGrid1->Row());
    SaveAndShowGoods();
}

void TWindow::BtnGoodSortClick() {
    // Sorting reorders the register itself, so the new order is saved too, and the refill keeps
    // row numbers and indexes equal.
    FGoods.SortByCountry();
    SaveAndShowGoods();
}

void TWindow::BtnGoodAddClick() {
    StringGrid1->SetRow(StringGrid1->RowCount() - 1);
    EnableGoodButtons(false);
    TGoodEditDialog dialog(this);
    dialog.Setup(nullptr, ListBox1);
    if (dialog.exec() != TModalForm::mrOk) return;
    FGoods.Add(dialog.MakeGood());
    SaveAndShowGoods();
}

void TWindow::BtnGoodEditClick() {
    TGoodEditDialog dialog(this);
    dialog.Setup(&FGoods.Get(StringGrid1->Row()), ListBox1);
    if (dialog.exec() != TModalForm::mrOk) return;
    FGoods.Put(StringGrid1->Row(), dialog.MakeGood());
    SaveAndShowGoods();
}

void TWindow::BtnCountryAddClick() {
    // Cleared before the dialog opens, so a cancel too leaves no country selected.
    ListBox1->SetItemIndex(-1);
    EnableCountryButtons(false);
    TEditCountryDialog dialog(this);
    dialog.Setup(ListBox1);
    if (dialog.exec() != TModalForm::mrOk) return;
    ListBox1->AddItem(StorableText(dialog.Edit1->text()));
}

void TWindow::BtnCountryEditClick() {
    TEditCountryDialog dialog(this);
    dialog.Setup(ListBox1);
    if (dialog.exec() != TModalForm::mrOk) return;
    // The modal dialog keeps the user from selecting another entry, so ItemIndex() is still the
    // one being edited. Goods keep the country name they had, as the register is not touched.
    ListBox1->SetItem(ListBox1->ItemIndex(), StorableText(dialog.Edit1->text()));
}
