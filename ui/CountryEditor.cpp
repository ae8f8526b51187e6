/*
 * Asks for one country name and closes with mrOk once the name is accepted. Setup has to run
 * before a save, because the duplicate check reads the list it keeps. The dialog does not change
 * that list: the accepted name stays in Edit1 for the caller.
 */
#include "CountryEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Cp1251.h"
#include "Cp1251Text.h"
#include "ErrorDisplay.h"
#include "Errors.h"
#include "Fonts.h"
#include "Good.h"
#include "Guard.h"
#include "ListBox.h"

TEditCountryDialog::TEditCountryDialog(QWidget* owner)
    : TModalForm(owner, "EditCountryDialog", QStringLiteral("Редактор стран"), QRect(383, 189, 238, 117), 13) {
    Label1 = Place(new QLabel(QStringLiteral("Введите название страны"), this), "Label1", QRect(16, 16, 155, 16));
    Edit1 = Place(new QLineEdit(this), "Edit1", QRect(16, 40, 209, 24));
    BtnSave = AddButton(QStringLiteral("Сохранить"), "BtnSave", QRect(16, 80, 105, 25));
    BtnCancel = AddButton(QStringLiteral("Отмена"), "BtnCancel", QRect(120, 80, 105, 25));
    FitLabelText(Label1, 209);  // the caption may use the width of the field below, which it names
    Label1->setBuddy(Edit1);

    ConnectGuarded(BtnSave, &QPushButton::clicked, this, &TEditCountryDialog::BtnSaveClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TModalForm::reject);

    setTabOrder(Edit1, BtnSave);
    setTabOrder(BtnSave, BtnCancel);
    Edit1->setFocus();
}

// With no entry selected the field is left empty; the same selection is read again at saving to
// tell a rename from an addition.
void TEditCountryDialog::Setup(const TListBox* countries) {
    FCountries = countries;
    if (const int selected = countries->ItemIndex(); selected >= 0) Edit1->setText(ToQt(countries->Item(selected)));
}

int TEditCountryDialog::FindCountry(const QString& name) const {
    for (int i = 0; i < FCountries->Count(); ++i)
        if (ToQt(FCountries->Item(i)).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TEditCountryDialog::BtnSaveClick() {
    try {
        // Edit1 keeps the text as typed when it cannot be normalised.
        Edit1->setText(ToQt(NormalizeName(StorableText(Edit1->text()))));
        // Looked up in its normalised form. With entry 2 selected, a match at 2 passes and a match
        // at 0 is refused; with none selected, every match is refused.
        const int found = FindCountry(Edit1->text());
        // Saving an entry under its own name, in any letter case, is fine.
        if (found >= 0 && found != FCountries->ItemIndex()) throw Exception(cp1251::FromUtf8("Страна уже добавлена!"));
        done(mrOk);
    } catch (const Exception& error) {
        ShowErrorBox(this, QStringLiteral("Ошибка ввода"), MessageOf(error));
    }
}
