// The good editor: the modal dialog in which a good is entered or changed, through the setters of the
// dialog's own working good, so the good's rules apply; MakeGood gives the caller a copy of it.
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
    // Runs FormCreate; the destructor runs FormDestroy.
    explicit TGoodEditDialog(QWidget* owner);
    ~TGoodEditDialog() override;

    // The country choices in the list box's order and, when a good is given, its name, country (no entry
    // selected) and quantity (limited to the field's range). Keeps neither argument.
    void Setup(const TGood* good, const TListBox* countries);

    // After the dialog has closed with mrOk.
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
    // Stores the input into the working good and closes with mrOk, or shows why it cannot.
    void BtnSaveClick();

private:
    std::unique_ptr<TGood> FGood;
};
