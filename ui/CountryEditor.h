// The country editor: the modal dialog in which a new country, or the selected one's new name, is typed. The
// name is normalised, written back into the field, and refused when the list has it already, case ignored.
#pragma once

#include "ModalForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TListBox;

class TEditCountryDialog : public TModalForm {
    Q_OBJECT

public:
    explicit TEditCountryDialog(QWidget* owner);

    // Keeps the country list, which must outlive the dialog, and starts the field with its selected entry.
    void Setup(const TListBox* countries);

    // The controls under their designer names (also their object names); after mrOk Edit1 holds the normalised name.
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* BtnSave;
    QPushButton* BtnCancel;

    // Normalises the name into Edit1 and closes with mrOk, or shows why it cannot be taken.
    void BtnSaveClick();

private:
    // The first entry equal to the name, letter case ignored, or -1.
    int FindCountry(const QString& name) const;

    const TListBox* FCountries = nullptr;
};
