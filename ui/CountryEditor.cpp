#include "CountryEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "CaseFold.h"
#include "Cp1251.h"
#include "Cp1251Text.h"
#include "ErrorDisplay.h"
#include "Errors.h"
#include "Fonts.h"
#include "Good.h"
#include "ListBox.h"
#include "MessageBox.h"
#include "StorableText.h"

TEditCountryDialog::TEditCountryDialog(QWidget* owner) : TModalForm(owner) {
    setObjectName(QStringLiteral("EditCountryDialog"));
    SetUpWindow(QStringLiteral("Редактор стран"), QRect(383, 189, 238, 117), 13);
    BuildControls();
}

void TEditCountryDialog::BuildControls() {
    Label1 = new QLabel(QStringLiteral("Введите название страны"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 16, 155, 16);
    FitLabelText(Label1, 209);  // the caption may use the width of the field below
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(16, 40, 209, 24);
    Label1->setBuddy(Edit1);  // the caption names the field for a screen reader
    BtnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSave->setGeometry(16, 80, 105, 25);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(120, 80, 105, 25);

    BindButton(BtnSave, mrOk, [this] { BtnSaveClick(); });
    BindButton(BtnCancel, mrCancel);
    SetCancelButton(BtnCancel);

    setTabOrder(Edit1, BtnSave);
    setTabOrder(BtnSave, BtnCancel);
    Edit1->setFocus();
}

void TEditCountryDialog::Setup(const TListBox* countries) {
    FCountries = countries;
    if (const int selected = countries->ItemIndex(); selected >= 0) Edit1->setText(ToQt(countries->Item(selected)));
}

int TEditCountryDialog::FindCountry(const QString& name) const {
    for (int i = 0; i < FCountries->Count(); ++i)
        if (SameTextIgnoringCase(ToQt(FCountries->Item(i)), name)) return i;
    return -1;
}

void TEditCountryDialog::BtnSaveClick() {
    try {
        // Edit1 keeps the text as typed when it cannot be normalised.
        Edit1->setText(ToQt(NormalizeName(StorableText(Edit1->text()))));
        const int found = FindCountry(Edit1->text());
        // Saving an entry under its own name, in any letter case, is fine.
        if (found >= 0 && found != FCountries->ItemIndex()) throw Exception(cp1251::FromUtf8("Страна уже добавлена!"));
    } catch (const Exception& error) {
        ShowErrorBox(this, QStringLiteral("Ошибка ввода"), MessageOf(error));
        SetModalResult(mrNone);
    }
}
