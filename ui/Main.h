// The main window: the goods grid, the country list and the buttons that change them. It owns the register and its file
// "goods.txt" in the current folder, loads it while it is created and rewrites it after every change to the goods.
#pragma once

#include <QWidget>

#include "Goods.h"
#include "TextFile.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TGoodsTable;
class TListBox;
class TStringGrid;

class TWindow : public QWidget {
    Q_OBJECT

public:
    // Runs FormCreate: a failure to load is shown before the window is.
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

    // Event handlers; an error that escapes one is shown by the default error box.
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

    // Refills the grid from the register with the empty last row current; shows its own errors.
    void ShowGoods();

    // The register and its file, for the commands and for tests.
    TGoods& Goods() noexcept { return FGoods; }
    TTextFile& GoodsFile() noexcept { return FGoodsFile; }

signals:
    // After every save, also one that failed: a save may have put a new file in place before it failed.
    void SaveEnded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void PlaceControls();
    void ConnectHandlers();
    void ShowCountries();
    void SaveAndShowGoods();
    void EnableGoodButtons(bool enabled);
    void EnableCountryButtons(bool enabled);

    TGoodsTable* FGoodsTable;  // the grid's rows, owned by the grid
    TTextFile FGoodsFile;
    TGoods FGoods{0};
};
