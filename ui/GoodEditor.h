// The good editor: the modal dialog in which a good is entered or changed.
// Input is validated by storing it into the dialog's own working good
// through the good's setters, so exactly the rules of the good apply; the
// caller gets a fresh copy of that good from MakeGood.
#pragma once

#include <memory>

#include "Good.h"
#include "ModalForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TComboBox;
class TListBox;
class TSpinEdit;

class TGoodEditDialog : public TModalForm {
    Q_OBJECT

public:
    // The dialog of the given owner; runs FormCreate.
    explicit TGoodEditDialog(QWidget* owner);
    // Runs FormDestroy.
    ~TGoodEditDialog() override;

    // Fills the fields before the dialog is shown: the country choices from
    // the list box, in its order, and, when a good is given, its name,
    // country (no entry selected) and quantity (limited to the field's
    // range). Keeps neither argument.
    void Setup(const TGood* good, const TListBox* countries);

    // A good with the values of the working good. Meant for after the
    // dialog has closed with mrOk.
    TGood MakeGood() const;

    // The controls, under their designer names (also their object names).
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    TComboBox* ComboBox1;
    QLabel* Label3;
    TSpinEdit* SpinEdit1;
    QPushButton* BtnSave;
    QPushButton* BtnCancel;

    void FormCreate();
    void FormDestroy();
    // With the modal result already mrOk: stores the input into the working
    // good, or shows why it cannot and keeps the dialog open.
    void BtnSaveClick();

private:
    void BuildControls();

    std::unique_ptr<TGood> FGood;
};
