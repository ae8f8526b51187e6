// The main window: the goods grid, the country list and the buttons that
// change them. The window owns the register (FGoods) and the goods file
// bound to "goods.txt" in the current folder (FGoodsFile), loads it while
// it is created and rewrites it after every change to the goods.
#pragma once

#include <memory>

#include <QWidget>

#include "TextFile.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TAnchors;
class TGoods;
class TGoodsTable;
class TListBox;
class TStringGrid;

class TWindow : public QWidget {
    Q_OBJECT

public:
    // Builds the controls and runs FormCreate: a failure to load is shown
    // before the window is.
    explicit TWindow(QWidget* parent = nullptr);
    ~TWindow() override;

    // The controls, under their designer names (also their object names).
    QLabel* Label1;
    TStringGrid* StringGrid1;
    TListBox* ListBox1;
    QLabel* Label2;
    QGroupBox* GroupBox1;
    QPushButton* BtnGoodAdd;
    QPushButton* BtnGoodEdit;
    QPushButton* BtnGoodDelete;
    QPushButton* BtnGoodSort;
    QGroupBox* GroupBox2;
    QPushButton* BtnCountryAdd;
    QPushButton* BtnCountryEdit;
    QPushButton* BtnCountryDelete;

    // Event handlers. Each runs behind the guard: an error that escapes one
    // goes to the application's default error display.
    void FormCreate();
    void BtnCountryAddClick();
    void BtnCountryEditClick();
    void ListBox1Click();
    void BtnCountryDeleteClick();
    void BtnGoodAddClick();
    void StringGrid1SelectCell(int ACol, int ARow, bool& CanSelect);
    void BtnGoodEditClick();
    void BtnGoodDeleteClick();
    void BtnGoodSortClick();

    // Refills the grid from FGoods: a row for every good (read from the
    // collection as the grid paints it, not copied), the empty last row
    // current, BtnGoodEdit and BtnGoodDelete disabled. Shows its own errors
    // in the "Ошибка" box.
    void ShowGoods();

    // The register and its file, for the commands and for tests.
    TGoods& Goods() noexcept { return *FGoods; }
    TTextFile& GoodsFile() noexcept { return FGoodsFile; }

private:
    void BuildControls();
    void ConnectHandlers();
    void ShowCountries();
    // Rewrites "goods.txt" from FGoods, then refills the grid; the grid is
    // refilled also when the save fails, whose error then goes on to the
    // caller, so the rows never stand for goods the collection lost. Every
    // command that changes the goods ends with it.
    void SaveAndShowGoods();
    void ShowError(const QString& message);

    TAnchors* FAnchors;
    TGoodsTable* FGoodsTable;  // the grid's rows, owned by the grid
    TTextFile FGoodsFile;
    std::unique_ptr<TGoods> FGoods;
};
