#include "Main.h"

#include <algorithm>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Anchors.h"
#include "Button.h"
#include "CountryEditor.h"
#include "Cp1251.h"
#include "Cp1251Text.h"
#include "ErrorDisplay.h"
#include "Fonts.h"
#include "GoodEditor.h"
#include "Goods.h"
#include "GoodsTable.h"
#include "Guard.h"
#include "ListBox.h"
#include "MessageBox.h"
#include "StorableText.h"
#include "StringGrid.h"

namespace {

// The window as designed: client area, position of the frame on the screen.
constexpr QSize kClientSize(930, 336);
constexpr QPoint kScreenPosition(176, 221);
constexpr Qt::Edges kLeftTop = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges kAllEdges = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect rect) {
    auto* button = new TButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(rect);
    return button;
}

}  // namespace

TWindow::TWindow(QWidget* parent) : QWidget(parent) {
    BuildControls();
    ConnectHandlers();
    Guarded([this] { FormCreate(); });
    // FormCreate creates the collection; the window never runs without one.
    if (!FGoods) FGoods = std::make_unique<TGoods>(0);
}

// The grid and its table go first: they read the register, which the
// window's members free before Qt deletes the window's children.
TWindow::~TWindow() { delete StringGrid1; }

void TWindow::BuildControls() {
    setObjectName(QStringLiteral("Window"));
    setWindowTitle(QStringLiteral("Закромник"));
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 16));
    resize(kClientSize);
    move(kScreenPosition);
    FAnchors = new TAnchors(this, kClientSize);

    Label1 = new QLabel(QStringLiteral("Товары"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Labels take the size of their text, at least the designed one.
    FAnchors->Place(Label1, {8, 16, std::max(56, Label1->sizeHint().width()), 18}, kLeftTop);

    StringGrid1 = new TStringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    FGoodsTable = new TGoodsTable(StringGrid1);
    StringGrid1->setModel(FGoodsTable);
    StringGrid1->SetDefaultRowHeight(24);
    FAnchors->Place(StringGrid1, {8, 40, 579, 288}, kAllEdges);

    ListBox1 = new TListBox(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->SetItemHeight(18);
    FAnchors->Place(ListBox1, {594, 40, 185, 288}, Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);

    Label2 = new QLabel(QStringLiteral("Страны"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    FAnchors->Place(Label2, {594, 16, std::max(57, Label2->sizeHint().width()), Label2->sizeHint().height()},
                    Qt::TopEdge | Qt::RightEdge);

    GroupBox1 = new QGroupBox(QStringLiteral("Товары"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    FAnchors->Place(GroupBox1, {784, 32, 145, 161}, Qt::TopEdge | Qt::RightEdge);
    BtnGoodAdd = MakeButton(GroupBox1, "BtnGoodAdd", QStringLiteral("Добавить"), {8, 24, 129, 25});
    BtnGoodEdit = MakeButton(GroupBox1, "BtnGoodEdit", QStringLiteral("Редактировать"), {8, 56, 129, 25});
    BtnGoodDelete = MakeButton(GroupBox1, "BtnGoodDelete", QStringLiteral("Удалить"), {8, 88, 129, 25});
    BtnGoodSort = MakeButton(GroupBox1, "BtnGoodSort", QStringLiteral("Сортировать"), {8, 120, 129, 25});

    GroupBox2 = new QGroupBox(QStringLiteral("Страны"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    FAnchors->Place(GroupBox2, {785, 200, 145, 125}, Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    BtnCountryAdd = MakeButton(GroupBox2, "BtnCountryAdd", QStringLiteral("Добавить"), {8, 24, 129, 25});
    BtnCountryEdit = MakeButton(GroupBox2, "BtnCountryEdit", QStringLiteral("Редактировать"), {8, 56, 129, 25});
    BtnCountryDelete = MakeButton(GroupBox2, "BtnCountryDelete", QStringLiteral("Удалить"), {8, 88, 129, 25});

    BtnGoodEdit->setEnabled(false);
    BtnGoodDelete->setEnabled(false);
    BtnCountryEdit->setEnabled(false);
    BtnCountryDelete->setEnabled(false);

    // The captions above the grid and the list belong to them; a screen
    // reader takes an item view's name only from its accessible name. With
    // no '&' in the captions, nothing on screen changes.
    Label1->setBuddy(StringGrid1);
    Label2->setBuddy(ListBox1);
    StringGrid1->setAccessibleName(Label1->text());
    ListBox1->setAccessibleName(Label2->text());

    // Tab order: the grid, the list, then the buttons group by group.
    QWidget* const order[] = {StringGrid1, ListBox1,      BtnGoodAdd,     BtnGoodEdit,     BtnGoodDelete,
                              BtnGoodSort, BtnCountryAdd, BtnCountryEdit, BtnCountryDelete};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    StringGrid1->setFocus();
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

void TWindow::ShowError(const QString& message) { ShowErrorBox(this, QStringLiteral("Ошибка"), message); }

void TWindow::FormCreate() {
    try {
        StringGrid1->SetColWidths(0, 200);
        StringGrid1->SetColWidths(1, 200);
        StringGrid1->SetColWidths(2, 100);
        StringGrid1->SetRowCells(
            0, {cp1251::FromUtf8("Наименование"), cp1251::FromUtf8("Страна-импортёр"), cp1251::FromUtf8("Количество")});
        FGoodsFile.Assign("goods.txt");
        FGoods = std::make_unique<TGoods>(0);
        FGoods->LoadFromFile(FGoodsFile);
        ShowGoods();
        ShowCountries();
    } catch (const std::exception& error) {
        ShowError(MessageOf(error));
    }
}

void TWindow::ShowGoods() {
    try {
        // The rows come from the collection when the grid paints them; the
        // last one is empty and stands for no good.
        FGoodsTable->Show(*FGoods);
        StringGrid1->SetRow(StringGrid1->RowCount() - 1);
        BtnGoodEdit->setEnabled(false);
        BtnGoodDelete->setEnabled(false);
    } catch (const std::exception& error) {
        // The buttons follow the row the refill left current.
        const bool onGood = StringGrid1->Row() < StringGrid1->RowCount() - 1;
        BtnGoodEdit->setEnabled(onGood);
        BtnGoodDelete->setEnabled(onGood);
        ShowError(MessageOf(error));
    }
}

void TWindow::ShowCountries() {
    for (const std::string& country : FGoods->GetCountries()) ListBox1->AddItem(country);
}

void TWindow::SaveAndShowGoods() {
    try {
        FGoods->SaveToFile(FGoodsFile);
    } catch (...) {
        ShowGoods();
        throw;
    }
    ShowGoods();
}

void TWindow::StringGrid1SelectCell(int, int ARow, bool&) {
    const bool onGood = ARow < StringGrid1->RowCount() - 1;
    BtnGoodEdit->setEnabled(onGood);
    BtnGoodDelete->setEnabled(onGood);
}

void TWindow::ListBox1Click() {
    BtnCountryEdit->setEnabled(true);
    BtnCountryDelete->setEnabled(true);
}

void TWindow::BtnCountryDeleteClick() {
    const int selected = ListBox1->ItemIndex();
    if (selected >= 0) ListBox1->DeleteItem(selected);
    ListBox1->SetItemIndex(-1);
    BtnCountryEdit->setEnabled(false);
    BtnCountryDelete->setEnabled(false);
}

void TWindow::BtnGoodDeleteClick() {
    FGoods->Delete(StringGrid1->Row());
    SaveAndShowGoods();
}

void TWindow::BtnGoodSortClick() {
    FGoods->SortByCountry();
    SaveAndShowGoods();
}

// The dialog commands. Each dialog is the window's child for as long as
// its command runs, and is destroyed when the command ends, also when an
// error leaves it early.

void TWindow::BtnGoodAddClick() {
    StringGrid1->SetRow(StringGrid1->RowCount() - 1);
    BtnGoodEdit->setEnabled(false);
    BtnGoodDelete->setEnabled(false);
    TGoodEditDialog dialog(this);
    dialog.Setup(nullptr, ListBox1);
    if (dialog.ShowModal() != TModalForm::mrOk) return;
    FGoods->Add(dialog.MakeGood());
    SaveAndShowGoods();
}

void TWindow::BtnGoodEditClick() {
    TGoodEditDialog dialog(this);
    dialog.Setup(&FGoods->Get(StringGrid1->Row()), ListBox1);
    if (dialog.ShowModal() != TModalForm::mrOk) return;
    FGoods->Put(StringGrid1->Row(), dialog.MakeGood());
    SaveAndShowGoods();
}

void TWindow::BtnCountryAddClick() {
    ListBox1->SetItemIndex(-1);
    BtnCountryEdit->setEnabled(false);
    BtnCountryDelete->setEnabled(false);
    TEditCountryDialog dialog(this);
    dialog.Setup(ListBox1);
    if (dialog.ShowModal() != TModalForm::mrOk) return;
    ListBox1->AddItem(StorableText(dialog.Edit1->text()));
}

void TWindow::BtnCountryEditClick() {
    TEditCountryDialog dialog(this);
    dialog.Setup(ListBox1);
    if (dialog.ShowModal() != TModalForm::mrOk) return;
    ListBox1->SetItem(ListBox1->ItemIndex(), StorableText(dialog.Edit1->text()));
}
