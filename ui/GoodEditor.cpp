/*
 * Edits a good through a working copy, FGood, separate from the one given to Setup. Setup fills
 * the controls, BtnSaveClick moves their contents into FGood and closes with mrOk, and MakeGood
 * then builds the result from it. An Exception raised while saving is shown in an error box and
 * leaves the dialog open for correction.
 */
#include "GoodEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ComboBox.h"
#include "Cp1251.h"
#include "Cp1251Text.h"
#include "ErrorDisplay.h"
#include "Errors.h"
#include "Fonts.h"
#include "Guard.h"
#include "ListBox.h"
#include "SpinEdit.h"

TGoodEditDialog::TGoodEditDialog(QWidget* owner)
    : TModalForm(owner, "GoodEditDialog", QStringLiteral("Редактор товаров"), QRect(358, 124, 369, 164), 16) {
    Label1 = Place(new QLabel(QStringLiteral("Наименование"), this), "Label1", QRect(16, 16, 108, 18));
    Edit1 = Place(new QLineEdit(this), "Edit1", QRect(136, 16, 217, 26));
    Label2 = Place(new QLabel(QStringLiteral("Страна-импортёр"), this), "Label2", QRect(16, 48, 129, 18));
    ComboBox1 = Place(new TComboBox(this), "ComboBox1", QRect(152, 48, 201, 26));
    Label3 = Place(new QLabel(QStringLiteral("Количество единиц товара, шт."), this), "Label3", QRect(16, 80, 223, 18));
    SpinEdit1 = Place(new TSpinEdit(this), "SpinEdit1", QRect(248, 80, 105, 28));
    SpinEdit1->SetRange(0, 1000000);
    BtnSave = AddButton(QStringLiteral("Сохранить"), "BtnSave", QRect(24, 120, 129, 25));
    BtnCancel = AddButton(QStringLiteral("Отмена"), "BtnCancel", QRect(216, 120, 129, 25));

    // Each caption may use the room up to the control beside it, and names that control for a screen reader.
    FitLabelText(Label1, 116);
    // Label2 starts at 16, so 132 pixels end it at 148, four short of the box at 152; the other
    // two widths leave the same gap.
    FitLabelText(Label2, 132);
    FitLabelText(Label3, 228);
    Label1->setBuddy(Edit1);
    Label2->setBuddy(ComboBox1);
    Label3->setBuddy(SpinEdit1);

    ConnectGuarded(BtnSave, &QPushButton::clicked, this, &TGoodEditDialog::BtnSaveClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TModalForm::reject);

    setTabOrder(Edit1, ComboBox1);
    setTabOrder(ComboBox1, SpinEdit1);
    setTabOrder(SpinEdit1, BtnSave);
    setTabOrder(BtnSave, BtnCancel);
    Edit1->setFocus();
    FormCreate();
}

TGoodEditDialog::~TGoodEditDialog() { FormDestroy(); }

void TGoodEditDialog::FormCreate() { FGood = std::make_unique<TGood>(); }

void TGoodEditDialog::FormDestroy() { FGood.reset(); }

// Call once per dialog: countries are appended, so a second call would list them twice. A null
// good leaves the fields as the constructor set them.
void TGoodEditDialog::Setup(const TGood* good, const TListBox* countries) {
    for (int i = 0; i < countries->Count(); ++i) ComboBox1->AddItem(ToQt(countries->Item(i)));
    if (good == nullptr) return;
    Edit1->setText(ToQt(good->Name()));
    ComboBox1->SetText(ToQt(good->Country()));
    SpinEdit1->SetValue(good->Quantity());
}

void TGoodEditDialog::BtnSaveClick() {
    try {
        // Text alone is not a choice: the index is -1 after SetText, Backspace or typing that
        // completes to no entry, even if the text equals one.
        if (ComboBox1->ItemIndex() < 0) throw Exception(cp1251::FromUtf8("Страна не выбрана!"));
        // If the country is refused below, FGood already has the new name; the next save sets all
        // three values again.
        FGood->SetName(StorableText(Edit1->text()));
        // The text in the box, which auto-completion may have left in another letter case than the entry's.
        FGood->SetCountry(StorableText(ComboBox1->currentText()));
        FGood->SetQuantity(SpinEdit1->Value());
        done(mrOk);
    } catch (const Exception& error) {
        ShowErrorBox(this, QStringLiteral("Ошибка ввода"), MessageOf(error));
    }
}

// Through the setters, so that a working good that never passed them (the dialog was cancelled) is refused.
TGood TGoodEditDialog::MakeGood() const {
    TGood good;
    good.SetName(FGood->Name());
    good.SetCountry(FGood->Country());
    good.SetQuantity(FGood->Quantity());
    return good;
}
