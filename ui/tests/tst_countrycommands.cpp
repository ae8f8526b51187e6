// Adding and renaming countries through the main window and the country
// editor: the list, its selection, the buttons, and goods never touched.
#include <memory>

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "ComboBox.h"
#include "CountryEditor.h"
#include "Cp1251Text.h"
#include "DialogInput.h"
#include "DialogScript.h"
#include "FolderFiles.h"
#include "GoodEditor.h"
#include "Goods.h"
#include "ListBox.h"
#include "Main.h"
#include "ModalBoxes.h"
#include "StringGrid.h"
#include "WindowFixture.h"
#include "WindowTexts.h"

namespace {

// Drives the country list of the real main window by mouse and keyboard, starting from a goods
// file that names two countries. A test builds its own fixture, then hands WhenShown a script for
// the dialog, and only then clicks the button that opens it. The click returns once the script has
// closed the dialog, so list, selection and button states are checked straight after it. Three
// goods give two list entries, Бразилия and Индия, because the country that occurs twice is listed
// once.
const QByteArray kGoods = GoodsFileOf({{"Сахар", "Бразилия", 120}, {"Чай", "Индия", 0}, {"Кофе", "Бразилия", 7}});

// Clicks the middle of a row as a user would, so selection and button states change through the
// window's own handling. The rectangle is in viewport coordinates, which is why the viewport gets
// the click. The index must name an existing row, since item() gives null for another.
void ClickEntry(TListBox& list, int index) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualItemRect(list.item(index)).center());
}

// The window over three goods of two countries; the goods file and the
// grid as they were at the start, to show that no country command touches
// them.
struct TCountryFixture : TWindowFixture {
    QList<QStringList> GridAtStart;

    // The base class is built first, with kGoods, so the window and its filled grid exist by the
    // time the snapshot is taken.
    TCountryFixture() : TWindowFixture(kGoods) { GridAtStart = GridRows(*Window->StringGrid1); }

    // A failed QCOMPARE returns from this method only, not from the test that called it. The tests
    // therefore call it as their last step.
    void VerifyGoodsUntouched() {
        QCOMPARE(ReadFile(QStringLiteral("goods.txt")), kGoods);
        QCOMPARE(GridRows(*Window->StringGrid1), GridAtStart);
        QCOMPARE(Window->Goods().Count(), 3);
        // This good belongs to the country that editRenamesInPlace renames, so a rename leaking
        // into the collection would show here.
        QCOMPARE(ToQt(Window->Goods().Get(1).Country()), QStringLiteral("Бразилия"));
    }

    // Not the opposite of CountryButtonsDisabled: with one button on and the other off both return
    // false, so a half-updated pair fails whichever check is made.
    bool CountryButtonsEnabled() const {
        return Window->BtnCountryEdit->isEnabled() && Window->BtnCountryDelete->isEnabled();
    }
    bool CountryButtonsDisabled() const {
        return !Window->BtnCountryEdit->isEnabled() && !Window->BtnCountryDelete->isEnabled();
    }
};

}  // namespace

// Qt Test runs the slots in order of declaration, and runs a test once per row of the slot that
// has its name plus _data. No state passes between tests.
class TestCountryCommands : public QObject {
    Q_OBJECT

private slots:
    void addAppendsTheNormalisedName_data();
    void addAppendsTheNormalisedName();
    void addRefusesADuplicateInAnyCase();
    void cancelledAddChangesNothing_data();
    void cancelledAddChangesNothing();
    void editRenamesInPlace_data();
    void editRenamesInPlace();
    void editRefusesAnotherEntrysName();
    void cancelledEditChangesNothing_data();
    void cancelledEditChangesNothing();
    void theGoodEditorOffersTheNewList();
};

void TestCountryCommands::addAppendsTheNormalisedName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("added");
    QTest::newRow("plain") << "Китай"
                           << "Китай";
    // Outer blanks go, the first letter becomes a capital and the rest small, while the inner
    // blank stays: "  южная КОРЕЯ " gives "Южная корея".
    QTest::newRow("blanks and mixed case") << "  южная КОРЕЯ "
                                           << "Южная корея";
    // БРАЗИЛ is only the beginning of the listed Бразилия. The duplicate test compares whole
    // names, so it is accepted.
    QTest::newRow("another case of nothing listed") << "БРАЗИЛ"
                                                    << "Бразил";
}

void TestCountryCommands::addAppendsTheNormalisedName() {
    QFETCH(QString, typed);
    QFETCH(QString, added);
    TCountryFixture fixture;
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    // An entry is selected first, because otherwise the clearing of the selection by the add
    // command could not be seen.
    ClickEntry(*window.ListBox1, 1);
    QVERIFY(fixture.CountryButtonsEnabled());

    // The checks made inside the script go into a flag, so that the script still saves and closes
    // the dialog when one of them fails. The flag also stays false if the script never runs.
    bool prepared = false;
    WhenShown<TEditCountryDialog>([&](TEditCountryDialog& dialog) {
        // The add command cleared the selection before the dialog.
        prepared = window.ListBox1->ItemIndex() == -1 && fixture.CountryButtonsDisabled() &&
                   dialog.Edit1->text().isEmpty() && dialog.parent() == &window;
        // No widget is named here: the keys go to the field because it has the focus when the
        // dialog opens.
        Type(typed);
        Click(dialog.BtnSave);
    });
    QTest::mouseClick(window.BtnCountryAdd, Qt::LeftButton);
    QVERIFY(prepared);
    // The new name goes to the end and the list is not sorted: Бразил stands third, behind Индия,
    // not next to Бразилия.
    QCOMPARE(EntriesOf(*window.ListBox1), (QStringList{QStringLiteral("Бразилия"), QStringLiteral("Индия"), added}));
    QCOMPARE(window.ListBox1->ItemIndex(), -1);
    QVERIFY(fixture.CountryButtonsDisabled());
    // The dialog is a child of the window, so one that was not destroyed after use would still be
    // found here.
    QVERIFY(window.findChildren<TEditCountryDialog*>().isEmpty());
    fixture.VerifyGoodsUntouched();
}

void TestCountryCommands::addRefusesADuplicateInAnyCase() {
    TCountryFixture fixture;
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    TModalBoxes boxes;
    WhenShown<TEditCountryDialog>([&](TEditCountryDialog& dialog) {
        // The same name, a small initial behind a blank, and all capitals are refused one after
        // the other, and the dialog stays open for the next attempt.
        for (const QString& name : {QStringLiteral("Бразилия"), QStringLiteral(" индия"), QStringLiteral("ИНДИЯ")}) {
            Retype(dialog.Edit1, name);
            Click(dialog.BtnSave);
            QVERIFY(dialog.isVisible());
        }
        // The refused ИНДИЯ was still written back in its normalised form.
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("Индия"));
        // Shares its first letters with Индия but is another name, so this save succeeds and
        // closes the dialog.
        Retype(dialog.Edit1, QStringLiteral("индонезия"));
        Click(dialog.BtnSave);
    });
    QTest::mouseClick(window.BtnCountryAdd, Qt::LeftButton);
    // One message for each of the three refused names, and none for the save that succeeded.
    QCOMPARE(TextsOf(boxes), QStringList(3, QStringLiteral("Страна уже добавлена!")));
    QCOMPARE(EntriesOf(*window.ListBox1),
             (QStringList{QStringLiteral("Бразилия"), QStringLiteral("Индия"), QStringLiteral("Индонезия")}));
    fixture.VerifyGoodsUntouched();
}

void TestCountryCommands::cancelledAddChangesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
    // Enter is not a way to cancel. The row shows that it does not save either, and the script
    // then closes the dialog with the button.
    QTest::newRow("Enter in the field") << "enter";
}

void TestCountryCommands::cancelledAddChangesNothing() {
    QFETCH(QString, how);
    TCountryFixture fixture;
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    ClickEntry(*window.ListBox1, 0);
    TModalBoxes boxes;
    WhenShown<TEditCountryDialog>([&](TEditCountryDialog& dialog) {
        // A valid name that is not in the list, so an accidental save would succeed and show up as
        // a third entry.
        Type(QStringLiteral("Китай"));
        if (how != QLatin1String("enter")) {
            CancelBy(how, dialog, dialog.BtnCancel);
        } else {
            Press(Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            Click(dialog.BtnCancel);
        }
    });
    QTest::mouseClick(window.BtnCountryAdd, Qt::LeftButton);
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(EntriesOf(*window.ListBox1), (QStringList{QStringLiteral("Бразилия"), QStringLiteral("Индия")}));
    // The add command clears the selection before the dialog opens, and cancelling does not bring
    // it back: entry 0 was selected, now none is.
    QCOMPARE(window.ListBox1->ItemIndex(), -1);
    QVERIFY(fixture.CountryButtonsDisabled());
    fixture.VerifyGoodsUntouched();
}

void TestCountryCommands::editRenamesInPlace_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("renamed");
    QTest::newRow("a new name") << " аргентина "
                                << "Аргентина";
    // An entry may keep its own name: the duplicate test leaves out the entry being edited.
    QTest::newRow("unchanged") << "Бразилия"
                               << "Бразилия";
    QTest::newRow("only the case changed") << "бРАЗИЛИЯ"
                                           << "Бразилия";
}

// Renaming a country used by goods changes no good, in the collection, the
// grid or the goods file.
void TestCountryCommands::editRenamesInPlace() {
    QFETCH(QString, typed);
    QFETCH(QString, renamed);
    TCountryFixture fixture;
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    ClickEntry(*window.ListBox1, 0);
    TModalBoxes boxes;
    WhenShown<TEditCountryDialog>([&](TEditCountryDialog& dialog) {
        // Unlike the add command, the edit command opens the dialog with the selected name filled
        // in, so the script has to replace the text and not just type.
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("Бразилия"));
        Retype(dialog.Edit1, typed);
        Click(dialog.BtnSave);
    });
    QTest::mouseClick(window.BtnCountryEdit, Qt::LeftButton);
    QCOMPARE(TextsOf(boxes), QStringList());
    QCOMPARE(EntriesOf(*window.ListBox1), (QStringList{renamed, QStringLiteral("Индия")}));
    // Renaming keeps the entry selected, whereas adding leaves nothing selected.
    QCOMPARE(window.ListBox1->ItemIndex(), 0);
    QVERIFY(fixture.CountryButtonsEnabled());
    QVERIFY(window.findChildren<TEditCountryDialog*>().isEmpty());
    fixture.VerifyGoodsUntouched();
}

void TestCountryCommands::editRefusesAnotherEntrysName() {
    TCountryFixture fixture;
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    ClickEntry(*window.ListBox1, 1);
    TModalBoxes boxes;
    WhenShown<TEditCountryDialog>([&](TEditCountryDialog& dialog) {
        // Entry 1 is being edited and this is the name of entry 0 in capitals, so leaving out the
        // edited entry does not let it through.
        Retype(dialog.Edit1, QStringLiteral("БРАЗИЛИЯ"));
        Click(dialog.BtnSave);
        QVERIFY(dialog.isVisible());
        // Normalisation reaches the field even when the save is refused. The list changes only
        // after an accepted save, as the comparison below shows.
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("Бразилия"));
        Click(dialog.BtnCancel);
    });
    QTest::mouseClick(window.BtnCountryEdit, Qt::LeftButton);
    QCOMPARE(TextsOf(boxes), QStringList{QStringLiteral("Страна уже добавлена!")});
    QCOMPARE(EntriesOf(*window.ListBox1), (QStringList{QStringLiteral("Бразилия"), QStringLiteral("Индия")}));
    QCOMPARE(window.ListBox1->ItemIndex(), 1);
}

void TestCountryCommands::cancelledEditChangesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
}

void TestCountryCommands::cancelledEditChangesNothing() {
    QFETCH(QString, how);
    TCountryFixture fixture;
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    ClickEntry(*window.ListBox1, 1);
    WhenShown<TEditCountryDialog>([&](TEditCountryDialog& dialog) {
        Retype(dialog.Edit1, QStringLiteral("Китай"));
        CancelBy(how, dialog, dialog.BtnCancel);
    });
    QTest::mouseClick(window.BtnCountryEdit, Qt::LeftButton);
    QCOMPARE(EntriesOf(*window.ListBox1), (QStringList{QStringLiteral("Бразилия"), QStringLiteral("Индия")}));
    // Here the selection survives a cancel, because the edit command does not clear it as the add
    // command does.
    QCOMPARE(window.ListBox1->ItemIndex(), 1);
    QVERIFY(fixture.CountryButtonsEnabled());
    fixture.VerifyGoodsUntouched();
}

// Renames entry 1, adds a third country, then opens the good editor to see whether it offers the
// list as it is now and not the countries found in the goods.
void TestCountryCommands::theGoodEditorOffersTheNewList() {
    TCountryFixture fixture;
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    ClickEntry(*window.ListBox1, 1);
    WhenShown<TEditCountryDialog>([&](TEditCountryDialog& dialog) {
        Retype(dialog.Edit1, QStringLiteral("Непал"));
        Click(dialog.BtnSave);
    });
    QTest::mouseClick(window.BtnCountryEdit, Qt::LeftButton);
    WhenShown<TEditCountryDialog>([&](TEditCountryDialog& dialog) {
        // Typing is enough, as the field is empty when a country is added.
        Type(QStringLiteral("Перу"));
        Click(dialog.BtnSave);
    });
    QTest::mouseClick(window.BtnCountryAdd, Qt::LeftButton);

    // Filled while the good editor is open and compared after it has closed. The script cancels
    // the editor, so the goods stay at three.
    QStringList offered;
    WhenShown<TGoodEditDialog>([&](TGoodEditDialog& dialog) {
        for (int i = 0; i < dialog.ComboBox1->count(); ++i) offered << dialog.ComboBox1->itemText(i);
        Click(dialog.BtnCancel);
    });
    QTest::mouseClick(window.BtnGoodAdd, Qt::LeftButton);
    // The order is that of the list box: Непал takes the place of Индия, and Перу comes last.
    // Индия is no longer offered although a good still has it.
    QCOMPARE(offered, (QStringList{QStringLiteral("Бразилия"), QStringLiteral("Непал"), QStringLiteral("Перу")}));
    fixture.VerifyGoodsUntouched();
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCountryCommands)
#include "tst_countrycommands.moc"
