// The good editor dialog on its own: layout, keyboard, the order of the
// input checks, and what the working good receives.
#include <memory>
#include <string_view>

#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "ComboBox.h"
#include "Cp1251.h"
#include "Cp1251Text.h"
#include "DialogInput.h"
#include "DialogScript.h"
#include "Errors.h"
#include "Good.h"
#include "GoodEditor.h"
#include "ListBox.h"
#include "ModalBoxes.h"
#include "SpinEdit.h"
#include "WindowTexts.h"

namespace {

// The helper converts each UTF-8 literal to code page 1251 before adding it, in the order given,
// so the first argument gets index 0. The caller owns the result. Tests pass Setup a bare pointer
// to it and keep the unique_ptr until the test function ends.
std::unique_ptr<TListBox> CountryList(std::initializer_list<const char*> countries) {
    auto list = std::make_unique<TListBox>();
    for (const char* country : countries) list->AddItem(cp1251::FromUtf8(country));
    return list;
}

// The quantity goes in as given, with no limit applied on the way. One test relies on this to
// build a good holding 5000000, above the 1000000 that the editor allows.
TGood GoodOf(const char* name, const char* country, std::int32_t quantity) {
    TGood good;
    good.SetName(cp1251::FromUtf8(name));
    good.SetCountry(cp1251::FromUtf8(country));
    good.SetQuantity(quantity);
    return good;
}

// Despite its name this returns a QString, so the bytes stored in a good can be compared directly
// with Qt string literals.
QString Utf8(std::string_view bytes) { return ToQt(bytes); }

// These are the exact texts the dialog must show, so a change of wording there has to be repeated
// here. This first one is expected whenever the combo box has ItemIndex -1 at the moment of
// saving, whatever text it displays.
const QString kNotChosen = QStringLiteral("Страна не выбрана!");
const QString kEmpty = QStringLiteral("Строка пустая!");
const QString kTooLong = QStringLiteral("Слишком длинная строка!");
const QString kBadCharacter = QStringLiteral("Недопустимый символ!");

}  // namespace

// Qt Test finds the tests through the private slots and runs a test once for each row of the slot
// with the same name plus "_data". Tests build their own dialog, and those that open it call Setup
// first and then RunModal, whose lambda plays the user and whose return value is the dialog's
// result. A failing QCOMPARE or QVERIFY inside such a lambda leaves only the lambda, not the test
// function. Saved values are read through MakeGood after RunModal has returned.
class TestGoodEditor : public QObject {
    Q_OBJECT

private slots:
    void layout();
    void tabOrderAndStartingFocus();
    void emptyCountryListNeverSaves();
    void refusals_data();
    void refusals();
    void savesNormalisedInputAndKeepsFieldsAsTyped_data();
    void savesNormalisedInputAndKeepsFieldsAsTyped();
    void editingShowsTheGoodButNeedsACountryChosen();
    void editingAGoodWhoseCountryIsNoLongerListed();
    void quantityAboveTheRangeIsShownAndSavedLimited();
    void lettersPastedIntoTheQuantitySaveZero();
    void failedSavesThenOneThatSucceeds();
    void cancelling_data();
    void cancelling();
    void enterNeverSaves_data();
    void enterNeverSaves();
    void enterPressesOnlyTheFocusedButton();
    void escapeWithTheListDroppedDownOnlyClosesIt();
    void invalidCharacters_data();
    void invalidCharacters();
    void pastedLineBreakInTheName();
    void countryTypedWithACharacterOutsideTheCodePage();
    void makeGoodHandsOutAFreshCopy();
};

// The window and its controls are checked straight after construction, before Setup, so the
// geometry, captions and flags must come from the constructor. Setup is called only for the last
// block, which looks at the initial field contents.
void TestGoodEditor::layout() {
    TGoodEditDialog dialog(nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("GoodEditDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Редактор товаров"));
    QCOMPARE(dialog.size(), QSize(369, 164));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog, so the fixed
    // positions below stay valid.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    // A size in pixels, not points, keeps the text in proportion to the fixed pixel geometry when
    // the screen's DPI differs.
    QCOMPARE(dialog.font().pixelSize(), 16);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);

    struct TPlace {
        QWidget* Widget;
        const char* Name;
        QRect Geometry;
    };
    // Rectangles are x, y, width, height in the dialog's coordinates. Label1 ends at 16 + 116 =
    // 132, four pixels before Edit1 at 136, and the other two captions keep the same gap. Edit1
    // ends at 136 + 217 = 353, as do ComboBox1 and SpinEdit1, leaving a right margin of 369 - 353
    // = 16 that equals the left one. Moving one control therefore means adjusting its neighbour
    // too.
    const TPlace places[] = {
        // Captions take the room up to the control beside them.
        {dialog.Label1, "Label1", {16, 16, 116, 18}},        {dialog.Label2, "Label2", {16, 48, 132, 18}},
        {dialog.Label3, "Label3", {16, 80, 228, 18}},        {dialog.Edit1, "Edit1", {136, 16, 217, 26}},
        {dialog.ComboBox1, "ComboBox1", {152, 48, 201, 26}}, {dialog.SpinEdit1, "SpinEdit1", {248, 80, 105, 28}},
        {dialog.BtnSave, "BtnSave", {24, 120, 129, 25}},     {dialog.BtnCancel, "BtnCancel", {216, 120, 129, 25}},
    };
    for (const auto& place : places) {
        // The object names matter beyond this test: the tab order test reports them, and the
        // cancelling and Enter tests look the fields up by them.
        QCOMPARE(place.Widget->objectName(), QString::fromLatin1(place.Name));
        QCOMPARE(place.Widget->geometry(), place.Geometry);
    }
    QCOMPARE(dialog.Label1->text(), QStringLiteral("Наименование"));
    QCOMPARE(dialog.Label2->text(), QStringLiteral("Страна-импортёр"));
    QCOMPARE(dialog.Label3->text(), QStringLiteral("Количество единиц товара, шт."));
    for (const QLabel* label : {dialog.Label1, dialog.Label2, dialog.Label3}) {
        // Whatever face the system has, no caption is cut off.
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->objectName()));
    }
    QCOMPARE(dialog.BtnSave->text(), QStringLiteral("Сохранить"));
    QCOMPARE(dialog.BtnCancel->text(), QStringLiteral("Отмена"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and then Enter in a field
    // would press one of them. Both properties must be off for enterNeverSaves to hold.
    for (auto* button : {dialog.BtnSave, dialog.BtnCancel}) {
        QVERIFY(!button->autoDefault());
        QVERIFY(!button->isDefault());
    }

    // The initial state without a good.
    auto countries = CountryList({"Германия", "Бразилия"});
    // A null good means a new entry. The combo box then has its entries loaded but none selected
    // and no text shown, which is why ItemIndex is -1 while count is 2.
    dialog.Setup(nullptr, countries.get());
    QCOMPARE(dialog.Edit1->text(), QString());
    QCOMPARE(dialog.ComboBox1->currentText(), QString());
    QCOMPARE(dialog.ComboBox1->ItemIndex(), -1);
    QCOMPARE(dialog.ComboBox1->count(), 2);
    QCOMPARE(dialog.ComboBox1->itemText(0), QStringLiteral("Германия"));
    QCOMPARE(dialog.ComboBox1->itemText(1), QStringLiteral("Бразилия"));
    QCOMPARE(dialog.SpinEdit1->Text(), QStringLiteral("0"));
    // Filling the combo box must leave the caller's list as it was, with both countries still in
    // it.
    QCOMPARE(countries->Count(), 2);
}

// Six samples cover the five stops and the wrap from BtnCancel back to Edit1.
void TestGoodEditor::tabOrderAndStartingFocus() {
    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Германия"});
    dialog.Setup(nullptr, countries.get());
    QStringList visited;
    RunModal(dialog, [&] {
        // The focus is recorded before Tab is pressed, so the first entry is the starting focus
        // and not the second stop.
        for (int i = 0; i < 6; ++i) {
            QWidget* focused = Focused();
            // The combo box and the spin edit hold the focus themselves.
            while (focused && focused->objectName().isEmpty()) focused = focused->parentWidget();
            // With no focused widget an empty string is recorded, so lost focus shows up as a
            // mismatch in the list instead of a null dereference.
            visited << (focused ? focused->objectName() : QString());
            Press(Qt::Key_Tab);
        }
    });
    QCOMPARE(visited, (QStringList{QStringLiteral("Edit1"), QStringLiteral("ComboBox1"), QStringLiteral("SpinEdit1"),
                                   QStringLiteral("BtnSave"), QStringLiteral("BtnCancel"), QStringLiteral("Edit1")}));
}

// With nothing to choose from, typing a country's name cannot select an entry, so each press of
// Save is refused and the only way out is to cancel.
void TestGoodEditor::emptyCountryListNeverSaves() {
    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({});
    dialog.Setup(nullptr, countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        QCOMPARE(dialog.ComboBox1->count(), 0);
        // Type has no target argument and goes to whichever widget has the focus. That is Edit1
        // when the dialog opens, and the Tab below moves on to ComboBox1.
        Type(QStringLiteral("Сахар"));
        Press(Qt::Key_Tab);
        Type(QStringLiteral("Бразилия"));
        Click(dialog.BtnSave);
        QVERIFY(dialog.isVisible());
        Click(dialog.BtnSave);
        QVERIFY(dialog.isVisible());
        Click(dialog.BtnCancel);
    });
    QCOMPARE(result, TModalForm::mrCancel);
    QCOMPARE(TextsOf(boxes), (QStringList{kNotChosen, kNotChosen}));
    QCOMPARE(boxes.At(0).Caption, QStringLiteral("Ошибка ввода"));
    QCOMPARE(boxes.At(0).Icon, QMessageBox::Critical);
    // The dialog must still be visible behind the message box, not hidden while the error is
    // shown.
    QVERIFY(boxes.At(0).VisibleWindows.contains(QStringLiteral("GoodEditDialog")));
}

// Each row fails at one check; the checks run country chosen, name,
// country, quantity, and the first failure is the one reported.
void TestGoodEditor::refusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("chooseCountry");
    QTest::addColumn<QString>("message");

    // 32 characters is the longest name accepted, as the saving test shows, so one more "ж" gives
    // the shortest name that is too long.
    const QString letters32 = QString(32, QChar(u'ж'));
    // This row and the next two pair a missing country with a bad name. The expected message is
    // still the one about the country, which fixes that check as the first.
    QTest::newRow("no country, empty name") << QString() << false << kNotChosen;
    QTest::newRow("no country, name too long") << letters32 + QStringLiteral("ж") << false << kNotChosen;
    QTest::newRow("no country, invalid character") << QStringLiteral("Чай Ω") << false << kNotChosen;
    QTest::newRow("empty name") << QString() << true << kEmpty;
    // A name of blanks alone is reported as empty, so the blanks are dropped before the emptiness
    // check.
    QTest::newRow("blank name") << QStringLiteral("    ") << true << kEmpty;
    QTest::newRow("33 characters") << letters32 + QStringLiteral("ж") << true << kTooLong;
    // 35 characters are typed here, 33 of them left after trimming. The saving test also types 35,
    // but around 32 letters, and is accepted, so the length that counts is the one without the
    // outer blanks.
    QTest::newRow("33 characters between blanks")
        << QStringLiteral(" ") + letters32 + QStringLiteral("ж ") << true << kTooLong;
    QTest::newRow("character outside the code page") << QStringLiteral("Чай Ω") << true << kBadCharacter;
}

// Each row must give exactly one message, leave the dialog open and keep the input untouched, so
// the user can correct it.
void TestGoodEditor::refusals() {
    QFETCH(QString, name);
    QFETCH(bool, chooseCountry);
    QFETCH(QString, message);

    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Германия", "Бразилия"});
    dialog.Setup(nullptr, countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        Retype(dialog.Edit1, name);
        // Index 1 is "Бразилия" in the list above. Without this step ItemIndex stays -1 from
        // Setup.
        if (chooseCountry) ChooseFromList(dialog.ComboBox1, 1);
        // A valid quantity rules it out as a cause of the refusal.
        Retype(dialog.SpinEdit1, QStringLiteral("7"));
        Click(dialog.BtnSave);
        QVERIFY(dialog.isVisible());
        // A result other than mrNone here would mean the refused save had already begun to close
        // the dialog.
        QCOMPARE(dialog.result(), TModalForm::mrNone);
        // Nothing is written back into the fields.
        QCOMPARE(dialog.Edit1->text(), name);
        QCOMPARE(dialog.ComboBox1->currentText(), chooseCountry ? QStringLiteral("Бразилия") : QString());
        // A refusal leaves the dialog open, so the lambda has to close it itself for the modal run
        // to end.
        Click(dialog.BtnCancel);
    });
    QCOMPARE(result, TModalForm::mrCancel);
    QCOMPARE(TextsOf(boxes), QStringList{message});
    QCOMPARE(boxes.At(0).Caption, QStringLiteral("Ошибка ввода"));
}

// The stored name is trimmed, its first letter is made upper case and the rest lower case. For the
// quantity there are two outcomes: a number outside 0 to 1000000 is limited and the box shows the
// limit, while text that does not give a number is stored as 0 and stays in the box as typed.
void TestGoodEditor::savesNormalisedInputAndKeepsFieldsAsTyped_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<int>("storedQuantity");
    QTest::addColumn<QString>("quantityAfter");

    // The typed name is 31 capitals and a small letter, the stored one a capital and 31 small
    // letters. This checks the case change over the full permitted length.
    const QString letters32 = QString(31, QChar(u'Ж')) + QStringLiteral("ж");
    const QString normalised32 = QStringLiteral("Ж") + QString(31, QChar(u'ж'));
    QTest::newRow("blanks and mixed case") << QStringLiteral("  сАХАР  ") << "120"
                                           << "Сахар" << 120 << "120";
    QTest::newRow("32 characters") << letters32 << "1" << normalised32 << 1 << "1";
    QTest::newRow("32 characters between blanks") << QStringLiteral("  ") + letters32 + QStringLiteral(" ")
                                                  << QStringLiteral("1") << normalised32 << 1 << QStringLiteral("1");
    // Only the first letter of the whole name is raised, not that of each word: "NEW tea" becomes
    // "New tea".
    QTest::newRow("Latin words") << "NEW tea"
                                 << "0"
                                 << "New tea" << 0 << "0";
    QTest::newRow("quantity 1000000") << "Чай"
                                      << "1000000"
                                      << "Чай" << 1000000 << "1000000";
    // One above the limit is stored as 1000000, and the text in the box changes to match. The row
    // before it shows that the limit itself is allowed.
    QTest::newRow("quantity above the range") << "Чай"
                                              << "1000001"
                                              << "Чай" << 1000000 << "1000000";
    QTest::newRow("negative quantity") << "Чай"
                                       << "-5"
                                       << "Чай" << 0 << "0";
    // The number is within range, so the text is not rewritten and the plus sign stays.
    QTest::newRow("quantity with a plus") << "Чай"
                                          << "+15"
                                          << "Чай" << 15 << "+15";
    QTest::newRow("empty quantity") << "Чай"
                                    << ""
                                    << "Чай" << 0 << "";
    QTest::newRow("a sign alone") << "Чай"
                                  << "-"
                                  << "Чай" << 0 << "-";
    QTest::newRow("a decimal number") << "Чай"
                                      << "1.5"
                                      << "Чай" << 0 << "1.5";
    // 99999999999 is above 2147483647, the largest signed 32-bit value, so it counts as no number
    // at all: 0 is stored and the text stays. It is not cut to 1000000 as 1000001 is.
    QTest::newRow("beyond 32 bits") << "Чай"
                                    << "99999999999"
                                    << "Чай" << 0 << "99999999999";
}

// The fields are read after the dialog has closed, because the normalised values must go only to
// the good. Edit1 still shows "  сАХАР  " when the stored name is "Сахар".
void TestGoodEditor::savesNormalisedInputAndKeepsFieldsAsTyped() {
    QFETCH(QString, name);
    QFETCH(QString, quantity);
    QFETCH(QString, storedName);
    QFETCH(int, storedQuantity);
    QFETCH(QString, quantityAfter);

    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Германия", "Бразилия"});
    dialog.Setup(nullptr, countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        Type(name);
        ChooseFromList(dialog.ComboBox1, 1);
        Retype(dialog.SpinEdit1, quantity);
        Click(dialog.BtnSave);
    });
    // Limited or unreadable quantities are accepted without a message, so this list must be empty
    // for every row.
    QCOMPARE(TextsOf(boxes), QStringList());
    QCOMPARE(result, TModalForm::mrOk);
    QCOMPARE(dialog.Edit1->text(), name);
    QCOMPARE(dialog.ComboBox1->currentText(), QStringLiteral("Бразилия"));
    QCOMPARE(dialog.SpinEdit1->Text(), quantityAfter);
    const auto good = dialog.MakeGood();
    QCOMPARE(Utf8(good.Name()), storedName);
    QCOMPARE(Utf8(good.Country()), QStringLiteral("Бразилия"));
    QCOMPARE(good.Quantity(), storedQuantity);
}

// The good's country appears as text only and ItemIndex stays -1, so saving without a fresh choice
// is refused even when that country is in the list.
void TestGoodEditor::editingShowsTheGoodButNeedsACountryChosen() {
    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Бразилия", "Индия"});
    const auto good = GoodOf("Чай", "Индия", 25);
    dialog.Setup(&good, countries.get());
    QCOMPARE(dialog.Edit1->text(), QStringLiteral("Чай"));
    QCOMPARE(dialog.ComboBox1->currentText(), QStringLiteral("Индия"));
    QCOMPARE(dialog.ComboBox1->ItemIndex(), -1);
    QCOMPARE(dialog.SpinEdit1->Text(), QStringLiteral("25"));

    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        // The first refusal comes with every field already showing valid values, which proves that
        // the check looks at the selection and not at the text.
        Click(dialog.BtnSave);
        QVERIFY(dialog.isVisible());
        // Passing through the combo box chooses nothing either.
        dialog.Edit1->setFocus();
        // Two Tabs lead from Edit1 into ComboBox1 and out again to SpinEdit1. Leaving the combo
        // box must not turn its matching text into a selection.
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);
        Click(dialog.BtnSave);
        QVERIFY(dialog.isVisible());
        ChooseFromList(dialog.ComboBox1, 1);
        QCOMPARE(dialog.ComboBox1->ItemIndex(), 1);
        Click(dialog.BtnSave);
    });
    QCOMPARE(TextsOf(boxes), (QStringList{kNotChosen, kNotChosen}));
    QCOMPARE(result, TModalForm::mrOk);
    const auto saved = dialog.MakeGood();
    QCOMPARE(Utf8(saved.Name()), QStringLiteral("Чай"));
    QCOMPARE(Utf8(saved.Country()), QStringLiteral("Индия"));
    QCOMPARE(saved.Quantity(), 25);
    // Setup changed neither argument.
    QCOMPARE(Utf8(good.Country()), QStringLiteral("Индия"));
    QCOMPARE(countries->Count(), 2);
}

// A country missing from the list is still displayed, but it cannot be kept: the good can be saved
// only after another one is chosen. The two refusals are for the text as shown and for the same
// text typed again.
void TestGoodEditor::editingAGoodWhoseCountryIsNoLongerListed() {
    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Бразилия", "Индия"});
    const auto good = GoodOf("Рис", "Китай", 3);
    dialog.Setup(&good, countries.get());
    QCOMPARE(dialog.ComboBox1->currentText(), QStringLiteral("Китай"));

    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        Click(dialog.BtnSave);
        // Typing the name again does not make it a listed country.
        Retype(dialog.ComboBox1, QStringLiteral("Китай"));
        QCOMPARE(dialog.ComboBox1->ItemIndex(), -1);
        Click(dialog.BtnSave);
        ChooseFromList(dialog.ComboBox1, 0);
        Click(dialog.BtnSave);
    });
    QCOMPARE(TextsOf(boxes), (QStringList{kNotChosen, kNotChosen}));
    QCOMPARE(result, TModalForm::mrOk);
    QCOMPARE(Utf8(dialog.MakeGood().Country()), QStringLiteral("Бразилия"));
}

// Showing 5000000 as 1000000 takes place in Setup, before anything is edited. The save then stores
// the shown value, and the caller's good keeps its 5000000.
void TestGoodEditor::quantityAboveTheRangeIsShownAndSavedLimited() {
    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Индия"});
    const auto good = GoodOf("Чай", "Индия", 5000000);
    dialog.Setup(&good, countries.get());
    QCOMPARE(dialog.SpinEdit1->Text(), QStringLiteral("1000000"));
    const int result = RunModal(dialog, [&] {
        ChooseFromList(dialog.ComboBox1, 0);
        Click(dialog.BtnSave);
    });
    QCOMPARE(result, TModalForm::mrOk);
    QCOMPARE(dialog.MakeGood().Quantity(), 1000000);
    QCOMPARE(good.Quantity(), 5000000);
}

void TestGoodEditor::lettersPastedIntoTheQuantitySaveZero() {
    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Индия"});
    dialog.Setup(nullptr, countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        Type(QStringLiteral("Чай"));
        ChooseFromList(dialog.ComboBox1, 0);
        // The letters are put in through the clipboard, the way the box can receive them in
        // practice. The Ctrl+A below selects the initial "0" so that the paste replaces it and
        // does not add to it.
        QApplication::clipboard()->setText(QStringLiteral("двенадцать"));
        dialog.SpinEdit1->setFocus();
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(dialog.SpinEdit1->Text(), QStringLiteral("двенадцать"));
        Click(dialog.BtnSave);
    });
    QCOMPARE(TextsOf(boxes), QStringList());
    QCOMPARE(result, TModalForm::mrOk);
    QCOMPARE(dialog.SpinEdit1->Text(), QStringLiteral("двенадцать"));
    // Unreadable text counts as zero and does not block the save, and the letters remain visible
    // in the box.
    QCOMPARE(dialog.MakeGood().Quantity(), 0);
}

// The working good keeps what a failed save stored; the next successful
// save overwrites all three values.
void TestGoodEditor::failedSavesThenOneThatSucceeds() {
    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Германия", "Бразилия"});
    dialog.Setup(nullptr, countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        // The three saves each get one check further: no country chosen, then "Германия" chosen
        // but an empty name, then everything valid. This gives two messages and finally mrOk.
        Click(dialog.BtnSave);
        ChooseFromList(dialog.ComboBox1, 0);
        Click(dialog.BtnSave);
        // The focus has to be set by hand because Type writes to the focused widget, and the steps
        // before have moved it away from the name.
        dialog.Edit1->setFocus();
        Type(QStringLiteral("кофе"));
        Retype(dialog.SpinEdit1, QStringLiteral("9"));
        Click(dialog.BtnSave);
    });
    QCOMPARE(TextsOf(boxes), (QStringList{kNotChosen, kEmpty}));
    QCOMPARE(result, TModalForm::mrOk);
    const auto good = dialog.MakeGood();
    QCOMPARE(Utf8(good.Name()), QStringLiteral("Кофе"));
    QCOMPARE(Utf8(good.Country()), QStringLiteral("Германия"));
    QCOMPARE(good.Quantity(), 9);
}

// The first column is the way of leaving, passed on to CancelBy. The second is the object name of
// the widget that has the focus at that moment.
void TestGoodEditor::cancelling_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("field");
    QTest::newRow("Cancel button") << "button"
                                   << "Edit1";
    QTest::newRow("Esc in the name") << "esc"
                                     << "Edit1";
    QTest::newRow("Esc in the combo box") << "esc"
                                          << "ComboBox1";
    QTest::newRow("Esc in the quantity") << "esc"
                                         << "SpinEdit1";
    QTest::newRow("Esc on Save") << "esc"
                                 << "BtnSave";
    QTest::newRow("close box") << "close"
                               << "Edit1";
}

void TestGoodEditor::cancelling() {
    QFETCH(QString, how);
    QFETCH(QString, field);

    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Бразилия"});
    dialog.Setup(nullptr, countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        // Input that would save.
        Type(QStringLiteral("Кофе"));
        ChooseFromList(dialog.ComboBox1, 0);
        // findChild returns null for an unknown name, so the names in the data rows must match the
        // object names checked in layout.
        dialog.findChild<QWidget*>(field)->setFocus();
        CancelBy(how, dialog, dialog.BtnCancel);
    });
    QCOMPARE(result, TModalForm::mrCancel);
    // Cancelling runs no input checks and asks for no confirmation, even with data entered.
    QCOMPARE(boxes.Count(), 0);
    // Nothing reached the working good, which is still empty.
    QVERIFY_THROWS_EXCEPTION(Exception, dialog.MakeGood());
}

void TestGoodEditor::enterNeverSaves_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("name") << "Edit1";
    QTest::newRow("combo box") << "ComboBox1";
    QTest::newRow("quantity") << "SpinEdit1";
}

// The input is complete and valid, so if Enter did reach Save the dialog would close with mrOk and
// the checks would fail.
void TestGoodEditor::enterNeverSaves() {
    QFETCH(QString, field);

    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Бразилия"});
    dialog.Setup(nullptr, countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        Type(QStringLiteral("Кофе"));
        ChooseFromList(dialog.ComboBox1, 0);
        dialog.findChild<QWidget*>(field)->setFocus();
        // The quantity is taken before the keys are pressed, to show that Enter does not alter the
        // box either.
        const QString quantity = dialog.SpinEdit1->Text();
        // Return and the keypad's Enter are different key codes in Qt, so both are tried.
        Press(Qt::Key_Return);
        Press(Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.ComboBox1->currentText(), QStringLiteral("Бразилия"));
        QCOMPARE(dialog.SpinEdit1->Text(), quantity);
        Click(dialog.BtnCancel);
    });
    QCOMPARE(result, TModalForm::mrCancel);
    QCOMPARE(boxes.Count(), 0);
}

// With the focus on Save, Return acts as a click on it, including the refusal when no country is
// chosen. The first press gives the one message, the second closes the dialog with mrOk.
void TestGoodEditor::enterPressesOnlyTheFocusedButton() {
    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Бразилия"});
    dialog.Setup(nullptr, countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        dialog.BtnSave->setFocus();
        Press(Qt::Key_Return);  // presses Save: no country yet
        QVERIFY(dialog.isVisible());
        dialog.Edit1->setFocus();
        Type(QStringLiteral("Кофе"));
        ChooseFromList(dialog.ComboBox1, 0);
        dialog.BtnSave->setFocus();
        Press(Qt::Key_Return);
    });
    QCOMPARE(TextsOf(boxes), QStringList{kNotChosen});
    QCOMPARE(result, TModalForm::mrOk);
}

void TestGoodEditor::escapeWithTheListDroppedDownOnlyClosesIt() {
    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Бразилия", "Индия"});
    dialog.Setup(nullptr, countries.get());
    const int result = RunModal(dialog, [&] {
        dialog.ComboBox1->setFocus();
        Press(Qt::Key_F4);
        // The open list is a top-level window of its own, so it is reached through its view. The
        // pointer is used again for the second opening.
        QWidget* popup = dialog.ComboBox1->view()->window();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // The key goes straight to the list's view, not to the dialog, where Escape would cancel.
        QTest::keyClick(dialog.ComboBox1->view(), Qt::Key_Escape);
        // The list may take a moment to disappear, so this polls instead of checking once.
        QTRY_VERIFY(!popup->isVisible());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.ComboBox1->ItemIndex(), -1);
        // Enter in the open list takes the highlighted entry and closes
        // the list, nothing more.
        Press(Qt::Key_F4);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QTest::keyClick(dialog.ComboBox1->view(), Qt::Key_Down);
        QTest::keyClick(dialog.ComboBox1->view(), Qt::Key_Return);
        QTRY_VERIFY(!popup->isVisible());
        // The Return that took the entry must not travel on to the dialog.
        QVERIFY(dialog.isVisible());
        // With the list closed, the same key now cancels the dialog, which gives the mrCancel
        // expected below.
        Press(Qt::Key_Escape);
    });
    QCOMPARE(result, TModalForm::mrCancel);
}

// Refused when "Сохранить" is pressed: a character that code page 1251
// lacks, and the line breaks and the byte 26 that would break the record
// in the goods file, wherever they stand.
void TestGoodEditor::invalidCharacters_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Greek letter") << QStringLiteral("Чай Ω");
    // This character lies outside the 16-bit range, so the QString holds it as two surrogate
    // units, unlike the single unit of the Greek letter.
    QTest::newRow("emoji") << QStringLiteral("Чай \U0001F375");
    QTest::newRow("line feed inside") << QStringLiteral("Чай\nзелёный");
    QTest::newRow("carriage return inside") << QStringLiteral("Чай\rзелёный");
    // The hexadecimal escape ends because "з" is not a hex digit. A digit or a Latin letter from a
    // to f right after it would be read as part of the number.
    QTest::newRow("byte 26 inside") << QStringLiteral("Чай\x1aзелёный");
    // At either end these characters must be refused, not silently trimmed away like blanks.
    QTest::newRow("line feed at the end") << QStringLiteral("Чай\n");
    QTest::newRow("byte 26 at the start") << QStringLiteral("\x1aЧай");
}

void TestGoodEditor::invalidCharacters() {
    QFETCH(QString, name);

    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Бразилия"});
    dialog.Setup(nullptr, countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        // The text is set directly, not typed, so that control characters arrive in the field
        // without passing through key events.
        dialog.Edit1->setText(name);
        ChooseFromList(dialog.ComboBox1, 0);
        Click(dialog.BtnSave);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.Edit1->text(), name);
        Click(dialog.BtnCancel);
    });
    QCOMPARE(TextsOf(boxes), QStringList{kBadCharacter});
    QCOMPARE(result, TModalForm::mrCancel);
    // The refused save leaves no complete good behind, so MakeGood throws just as it does after a
    // plain cancel.
    QVERIFY_THROWS_EXCEPTION(Exception, dialog.MakeGood());
}

// This takes the same route as a user, with Ctrl+V into the name, which has the focus at the
// start. The pair of line break characters leads to one message, not two.
void TestGoodEditor::pastedLineBreakInTheName() {
    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Бразилия"});
    dialog.Setup(nullptr, countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        QApplication::clipboard()->setText(QStringLiteral("Чай\r\nзелёный"));
        Press(Qt::Key_V, Qt::ControlModifier);
        ChooseFromList(dialog.ComboBox1, 0);
        Click(dialog.BtnSave);
        QVERIFY(dialog.isVisible());
        Click(dialog.BtnCancel);
    });
    QCOMPARE(TextsOf(boxes), QStringList{kBadCharacter});
    QCOMPARE(result, TModalForm::mrCancel);
}

// The Kelvin sign matches "K" without regard to case, so auto-completion
// takes it and selects the entry while the box shows a character that
// the goods file cannot hold. The country check comes after the name's.
void TestGoodEditor::countryTypedWithACharacterOutsideTheCodePage() {
    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Kenya"});
    dialog.Setup(nullptr, countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        dialog.ComboBox1->setFocus();
        Type(QStringLiteral("\u212A"));
        // The selection is valid, so the check for a chosen country passes and only the later
        // check of the country's text can refuse it.
        QCOMPARE(dialog.ComboBox1->ItemIndex(), 0);
        QCOMPARE(dialog.ComboBox1->currentText(), QStringLiteral("\u212Aenya"));
        Click(dialog.BtnSave);  // the empty name first
        dialog.Edit1->setFocus();
        Type(QStringLiteral("Чай"));
        // The name is now valid, so the checks get as far as the country and report the character.
        // The messages are therefore first the empty name, then the bad character.
        Click(dialog.BtnSave);
        QVERIFY(dialog.isVisible());
        Click(dialog.BtnCancel);
    });
    QCOMPARE(TextsOf(boxes), (QStringList{kEmpty, kBadCharacter}));
    QCOMPARE(result, TModalForm::mrCancel);
    // A valid name is not enough: with the country refused, MakeGood still throws.
    QVERIFY_THROWS_EXCEPTION(Exception, dialog.MakeGood());
}

// Changing one returned good must affect neither another copy nor the dialog's own. After the
// first is renamed to "X", the second and a newly made third still hold "Кофе".
void TestGoodEditor::makeGoodHandsOutAFreshCopy() {
    TGoodEditDialog dialog(nullptr);
    auto countries = CountryList({"Бразилия"});
    dialog.Setup(nullptr, countries.get());
    const int result = RunModal(dialog, [&] {
        Type(QStringLiteral("кофе"));
        ChooseFromList(dialog.ComboBox1, 0);
        Retype(dialog.SpinEdit1, QStringLiteral("12"));
        Click(dialog.BtnSave);
    });
    QCOMPARE(result, TModalForm::mrOk);
    auto first = dialog.MakeGood();
    const auto second = dialog.MakeGood();
    first.SetName("X");
    QCOMPARE(Utf8(second.Name()), QStringLiteral("Кофе"));
    QCOMPARE(Utf8(dialog.MakeGood().Name()), QStringLiteral("Кофе"));
}

// The macro supplies main with the application object that widgets need. The moc file is included
// after it because a class with Q_OBJECT declared in a .cpp file needs its generated code in the
// same file.
QTEST_MAIN(TestGoodEditor)
#include "tst_goodeditor.moc"
