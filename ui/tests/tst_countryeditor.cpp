// The country editor dialog on its own: layout, keyboard, normalisation
// written back into the field, and the duplicate test.
#include <memory>

#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "CountryEditor.h"
#include "Cp1251.h"
#include "Cp1251Text.h"
#include "DialogInput.h"
#include "DialogScript.h"
#include "ListBox.h"
#include "ModalBoxes.h"
#include "WindowTexts.h"

namespace {

// Runs the country dialog without a main window, over small lists converted from UTF-8 to code
// page 1251. Setup hands the dialog its list, whose selection decides between adding (none
// selected) and renaming. RunModal then opens the dialog, plays the script inside it and returns
// the modal result, so a script has to end with the dialog closed. A refused save raises a message
// box and leaves the dialog open, and the boxes collected are compared after RunModal returns. The
// dialog itself does not write to the list.
std::unique_ptr<TListBox> CountryList(std::initializer_list<const char*> countries) {
    auto list = std::make_unique<TListBox>();
    for (const char* country : countries) list->AddItem(cp1251::FromUtf8(country));
    return list;
}

// The names save() puts into its list, in the same order. Both have to be changed together, as
// save() compares the list with this one afterwards.
const QStringList kCountries = {QStringLiteral("Германия"), QStringLiteral("Бразилия"), QStringLiteral("Ёмен")};

}  // namespace

class TestCountryEditor : public QObject {
    Q_OBJECT

private slots:
    void layout();
    void tabOrderAndStartingFocus();
    void setupTakesTheSelectedEntry();
    void save_data();
    void save();
    void failedSavesThenOneThatSucceeds();
    void cancelling_data();
    void cancelling();
    void enterInTheFieldDoesNotSave();
    void pastedLineBreak();
};

void TestCountryEditor::layout() {
    TEditCountryDialog dialog(nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("EditCountryDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Редактор стран"));
    QCOMPARE(dialog.size(), QSize(238, 117));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.font().pixelSize(), 13);
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));

    QCOMPARE(dialog.Label1->objectName(), QStringLiteral("Label1"));
    QCOMPARE(dialog.Label1->geometry(), QRect(16, 16, 209, 16));  // the caption may take the field's width
    QCOMPARE(dialog.Label1->text(), QStringLiteral("Введите название страны"));
    // Measures the caption in the label's own font, so a font too wide for the 209 pixels fails
    // here instead of cutting the text off.
    QVERIFY(QFontMetrics(dialog.Label1->font()).horizontalAdvance(dialog.Label1->text()) <= dialog.Label1->width());
    QCOMPARE(dialog.Edit1->objectName(), QStringLiteral("Edit1"));
    QCOMPARE(dialog.Edit1->geometry(), QRect(16, 40, 209, 24));
    QCOMPARE(dialog.BtnSave->objectName(), QStringLiteral("BtnSave"));
    QCOMPARE(dialog.BtnSave->geometry(), QRect(16, 80, 105, 25));
    QCOMPARE(dialog.BtnSave->text(), QStringLiteral("Сохранить"));
    QCOMPARE(dialog.BtnCancel->objectName(), QStringLiteral("BtnCancel"));
    // The right edge is 120 + 105 = 225, the same as that of the field, 16 + 209.
    QCOMPARE(dialog.BtnCancel->geometry(), QRect(120, 80, 105, 25));
    QCOMPARE(dialog.BtnCancel->text(), QStringLiteral("Отмена"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the field
    // would then press one of them. enterInTheFieldDoesNotSave relies on this being off.
    for (auto* button : {dialog.BtnSave, dialog.BtnCancel}) {
        QVERIFY(!button->autoDefault());
        QVERIFY(!button->isDefault());
    }
}

void TestCountryEditor::tabOrderAndStartingFocus() {
    TEditCountryDialog dialog(nullptr);
    auto countries = CountryList({});
    dialog.Setup(countries.get());
    QStringList visited;
    RunModal(dialog, [&] {
        // Four steps for three widgets: the fourth shows that Tab wraps from BtnCancel back to the
        // field.
        for (int i = 0; i < 4; ++i) {
            // The name is noted before Tab is pressed, so the first one is the starting focus.
            // With no focus an empty name is noted, which keeps the positions aligned.
            visited << (Focused() ? Focused()->objectName() : QString());
            Press(Qt::Key_Tab);
        }
    });
    QCOMPARE(visited, (QStringList{QStringLiteral("Edit1"), QStringLiteral("BtnSave"), QStringLiteral("BtnCancel"),
                                   QStringLiteral("Edit1")}));
}

void TestCountryEditor::setupTakesTheSelectedEntry() {
    auto countries = CountryList({"Германия", "Бразилия"});
    {
        // Nothing is selected in the new list, so the field starts empty. The block ends this
        // dialog before the second one is set up on the same list.
        TEditCountryDialog dialog(nullptr);
        dialog.Setup(countries.get());
        QCOMPARE(dialog.Edit1->text(), QString());
    }
    countries->SetItemIndex(1);
    TEditCountryDialog dialog(nullptr);
    dialog.Setup(countries.get());
    QCOMPARE(dialog.Edit1->text(), QStringLiteral("Бразилия"));
    // Setup reads the selection and leaves it as it was.
    QCOMPARE(countries->ItemIndex(), 1);
}

// One save attempt on the list Германия, Бразилия, Ёмен, adding (nothing
// selected) or renaming the selected entry.
void TestCountryEditor::save_data() {
    // -1 selects nothing and so means adding. From 0 up it is the entry being renamed.
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("typed");
    // An empty message stands for a save that succeeds.
    QTest::addColumn<QString>("message");
    // The field once the save was tried: normalised if the name got as far as the duplicate test,
    // otherwise as typed.
    QTest::addColumn<QString>("fieldAfter");

    const QString letters32 = QString(32, QChar(u'Ж'));
    // One capital and 31 small letters, 32 in all.
    const QString normalised32 = QStringLiteral("Ж") + QString(31, QChar(u'ж'));
    const QString ok;
    QTest::newRow("new name normalised") << -1 << "  южная КОРЕЯ  " << ok << "Южная корея";
    // The length is taken without the outer blanks: 34 characters are typed, 32 remain, and 32 is
    // still allowed.
    QTest::newRow("32 characters") << -1 << QStringLiteral(" ") + letters32 + QStringLiteral(" ") << ok << normalised32;
    QTest::newRow("Latin") << -1 << "usa" << ok << "Usa";
    QTest::newRow("empty") << -1 << ""
                           << "Строка пустая!"
                           << "";
    // A blank name counts as empty, but the blanks stay in the field, because nothing is written
    // back for this error.
    QTest::newRow("blank, kept as typed") << -1 << "   "
                                          << "Строка пустая!"
                                          << "   ";
    // One letter over the limit. The capitals left in the field show that the length is checked
    // before the normalised text is written back.
    QTest::newRow("33 characters, kept as typed")
        << -1 << letters32 + QStringLiteral("Ж") << QStringLiteral("Слишком длинная строка!")
        << letters32 + QStringLiteral("Ж");
    QTest::newRow("duplicate in the same case") << -1 << "Германия"
                                                << "Страна уже добавлена!"
                                                << "Германия";
    // Written back as Бразилия first, then refused.
    QTest::newRow("duplicate in upper case") << -1 << "БРАЗИЛИЯ"
                                             << "Страна уже добавлена!"
                                             << "Бразилия";
    QTest::newRow("duplicate with blanks") << -1 << " германия "
                                           << "Страна уже добавлена!"
                                           << "Германия";
    // Normalisation does not capitalise an initial ё, so the field gets "ёмен" while the list
    // holds "Ёмен". The duplicate is found only because the comparison ignores case.
    QTest::newRow("duplicate of Ё in lower case") << -1 << "ёМЕН"
                                                  << "Страна уже добавлена!"
                                                  << "ёмен";
    // The two letters are not treated as variants of each other, so Емен may stand beside Ёмен.
    QTest::newRow("Е is another letter than Ё") << -1 << "емен" << ok << "Емен";
    QTest::newRow("prefix of an entry") << -1 << "Герман" << ok << "Герман";
    // Code page 1251 has no Ω. The name is refused with a message and no substitute character is
    // put in its place.
    QTest::newRow("character outside the code page") << -1 << "Ωмега"
                                                     << "Недопустимый символ!"
                                                     << "Ωмега";
    QTest::newRow("entry saved unchanged") << 0 << "Германия" << ok << "Германия";
    // Matches only the entry being renamed, which the duplicate test leaves out.
    QTest::newRow("entry in another case") << 0 << "гЕРМАНИЯ" << ok << "Германия";
    // The accepted text is "ёмен", with a small initial, since normalisation leaves that letter
    // alone.
    QTest::newRow("last entry in another case") << 2 << "ёмен" << ok << "ёмен";
    QTest::newRow("entry renamed") << 1 << "Аргентина" << ok << "Аргентина";
    // The match is at index 0, before the selected entry. The next row has it at index 2, behind
    // the selected one, so the search must cover both sides.
    QTest::newRow("entry renamed to another") << 1 << "германия"
                                              << "Страна уже добавлена!"
                                              << "Германия";
    QTest::newRow("entry renamed to a later one") << 0 << "ЁМЕН"
                                                  << "Страна уже добавлена!"
                                                  << "Ёмен";
    QTest::newRow("entry renamed to blanks") << 1 << "  "
                                             << "Строка пустая!"
                                             << "  ";
}

void TestCountryEditor::save() {
    QFETCH(int, selected);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, fieldAfter);

    auto countries = CountryList({"Германия", "Бразилия", "Ёмен"});
    countries->SetItemIndex(selected);
    TEditCountryDialog dialog(nullptr);
    dialog.Setup(countries.get());
    TModalBoxes boxes;
    bool stayedOpen = false;
    const int result = RunModal(dialog, [&] {
        // Clears whatever Setup filled in, so that rows with a selected entry also start typing in
        // an empty field.
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Delete);
        Type(typed);
        // Normalisation happens on saving, not during typing.
        QCOMPARE(dialog.Edit1->text(), typed);
        Click(dialog.BtnSave);
        // Noted inside the script, because after RunModal the dialog is closed in either case.
        stayedOpen = dialog.isVisible();
        if (stayedOpen) {
            // A refused save must not leave a modal result behind, as that would end the dialog.
            QCOMPARE(dialog.result(), TModalForm::mrNone);
            QCOMPARE(dialog.Edit1->text(), fieldAfter);
            // The refused dialog is still open and has to be closed for RunModal to return, which
            // is why mrCancel is expected for these rows.
            Click(dialog.BtnCancel);
        }
    });
    if (message.isEmpty()) {
        QCOMPARE(TextsOf(boxes), QStringList());
        QCOMPARE(result, TModalForm::mrOk);
    } else {
        QVERIFY(stayedOpen);
        QCOMPARE(TextsOf(boxes), QStringList{message});
        QCOMPARE(boxes.At(0).Caption, QStringLiteral("Ошибка ввода"));
        QCOMPARE(boxes.At(0).Icon, QMessageBox::Critical);
        QCOMPARE(result, TModalForm::mrCancel);
    }
    // For a successful save this is the only check of the normalised text. The dialog object
    // outlives its modal run, so the field can still be read, as a caller must do to get the name.
    QCOMPARE(dialog.Edit1->text(), fieldAfter);
    // The dialog only reads the list.
    QCOMPARE(EntriesOf(*countries), kCountries);
    QCOMPARE(countries->ItemIndex(), selected);
}

// Shows that a refusal leaves the dialog usable: empty, then a duplicate, then the same text with
// its last letter removed.
void TestCountryEditor::failedSavesThenOneThatSucceeds() {
    auto countries = CountryList({"Германия"});
    TEditCountryDialog dialog(nullptr);
    dialog.Setup(countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        Click(dialog.BtnSave);
        // The click went to the button, so the focus is returned to the field before typing.
        dialog.Edit1->setFocus();
        Type(QStringLiteral("германия"));
        Click(dialog.BtnSave);
        dialog.Edit1->setFocus();
        // The field now holds the written-back "Германия". End puts the cursor behind it, and
        // Backspace makes it "Германи", which is no longer a duplicate.
        Press(Qt::Key_End);
        Press(Qt::Key_Backspace);
        Click(dialog.BtnSave);
    });
    QCOMPARE(TextsOf(boxes), (QStringList{QStringLiteral("Строка пустая!"), QStringLiteral("Страна уже добавлена!")}));
    QCOMPARE(result, TModalForm::mrOk);
    QCOMPARE(dialog.Edit1->text(), QStringLiteral("Германи"));
}

void TestCountryEditor::cancelling_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc") << "esc";
    // Esc has to work from a button as well as from the field.
    QTest::newRow("Esc on Save") << "esc on save";
    QTest::newRow("close box") << "close";
}

void TestCountryEditor::cancelling() {
    QFETCH(QString, how);
    auto countries = CountryList({"Германия"});
    TEditCountryDialog dialog(nullptr);
    dialog.Setup(countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        Type(QStringLiteral("Индия"));
        if (how == QLatin1String("esc on save")) {
            dialog.BtnSave->setFocus();
            Press(Qt::Key_Escape);
        } else {
            CancelBy(how, dialog, dialog.BtnCancel);
        }
    });
    QCOMPARE(result, TModalForm::mrCancel);
    // The typed name is not examined on cancelling, so no message may appear.
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(EntriesOf(*countries), QStringList{QStringLiteral("Германия")});
}

void TestCountryEditor::enterInTheFieldDoesNotSave() {
    auto countries = CountryList({"Германия"});
    TEditCountryDialog dialog(nullptr);
    dialog.Setup(countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        Type(QStringLiteral("индия"));
        // Return and the keypad's Enter are different keys in Qt, so both are tried.
        Press(Qt::Key_Return);
        Press(Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(dialog.isVisible());
        // Still a small initial: had a save been tried, the field would read "Индия".
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("индия"));
        // Moves on to BtnSave, where Return does save.
        Press(Qt::Key_Tab);
        Press(Qt::Key_Return);  // on BtnSave
    });
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(result, TModalForm::mrOk);
    QCOMPARE(dialog.Edit1->text(), QStringLiteral("Индия"));
}

void TestCountryEditor::pastedLineBreak() {
    auto countries = CountryList({});
    TEditCountryDialog dialog(nullptr);
    dialog.Setup(countries.get());
    TModalBoxes boxes;
    const int result = RunModal(dialog, [&] {
        // Pasting is how a line break can get into a single-line field, which keeps it in its
        // text.
        QApplication::clipboard()->setText(QStringLiteral("Новая\nзеландия"));
        Press(Qt::Key_V, Qt::ControlModifier);
        Click(dialog.BtnSave);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("Новая\nзеландия"));
        Click(dialog.BtnCancel);
    });
    // The line break is reported as a character that is not allowed. It is neither dropped nor
    // turned into a blank.
    QCOMPARE(TextsOf(boxes), QStringList{QStringLiteral("Недопустимый символ!")});
    QCOMPARE(result, TModalForm::mrCancel);
}

QTEST_MAIN(TestCountryEditor)
#include "tst_countryeditor.moc"
