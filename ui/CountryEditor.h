// The country editor: the modal dialog in which the name of a new country, or the new name of the
// selected one, is typed. The name is normalised by the name rule, written back into the field, and
// refused when another entry of the country list already has it, letter case ignored.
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

    // The controls, under their designer names (also their object names). After mrOk, Edit1 holds the
    // normalised name.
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
