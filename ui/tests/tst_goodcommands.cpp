// Adding and editing goods through the main window and the good editor:
// the collection, "goods.txt" byte for byte, the grid and the buttons.
#include <memory>

#include <QDir>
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
#include "GridInput.h"
#include "ListBox.h"
#include "Main.h"
#include "ModalBoxes.h"
#include "SpinEdit.h"
#include "StringGrid.h"
#include "WindowFixture.h"
#include "WindowState.h"
#include "WindowTexts.h"
#include "support/ScratchFolder.h"

namespace {

// Two goods share a country, so the tests find two countries in the lists, Бразилия at row 0 and
// Индия at row 1. In the grid, row 0 is above the goods, which take rows 1 to 3, and row 4 is the
// empty last one. The row numbers used below rest on this order.
const QByteArray kThreeGoods = GoodsFileOf({{"Сахар", "Бразилия", 120}, {"Чай", "Индия", 0}, {"Кофе", "Бразилия", 7}});

// Fills the good editor and saves.
void FillAndSave(TGoodEditDialog& dialog, const QString& name, int countryRow, const QString& quantity) {
    Retype(dialog.Edit1, name);
    // The country goes in by its zero-based place in the list, because text that matches no entry
    // does not count as a choice and the save would be refused.
    ChooseFromList(dialog.ComboBox1, countryRow);
    Retype(dialog.SpinEdit1, quantity);
    // Nothing here tells whether the save was accepted: a refusal shows a box and leaves the
    // dialog open. Callers learn the outcome from the boxes, the file and the grid.
    Click(dialog.BtnSave);
}

}  // namespace

// Qt Test runs the private slots in turn, and a slot with a twin ending in _data once for each row
// of it. In each test the dialog's part is handed to WhenShown before the click that opens the
// dialog, since the click returns after the dialog has closed and the checks that follow depend on
// that.
class TestGoodCommands : public QObject {
    Q_OBJECT

private slots:
    void addAppendsSavesAndRefills_data();
    void addAppendsSavesAndRefills();
    void addWithAnEmptyCountryList();
    void addCreatesAMissingGoodsFile();
    void refusedInputChangesNothing();
    void cancelledAddChangesNothing_data();
    void cancelledAddChangesNothing();
    void editKeepsThePosition();
    void editNeedsACountryChosen();
    void editOfAQuantityAboveTheRange();
    void cancelledEditChangesNothing_data();
    void cancelledEditChangesNothing();
    void failedSaveKeepsTheGoodForTheNextSave();
};

// The first three columns are what the user enters; record is the bytes the file must gain at its
// end, and row the three texts the grid must show for the new good.
void TestGoodCommands::addAppendsSavesAndRefills_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("countryRow");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("row");

    QTest::newRow("plain") << "Рис" << 1 << "15" << GoodsFileOf({{"Рис", "Индия", 15}})
                           << QStringList{QStringLiteral("Рис"), QStringLiteral("Индия"), QStringLiteral("15")};
    // Outer spaces go, the first letter is raised and the others lowered: "  зелёный ЧАЙ  " is
    // stored as "Зелёный чай".
    QTest::newRow("normalised name") << "  зелёный ЧАЙ  " << 1 << "3" << GoodsFileOf({{"Зелёный чай", "Индия", 3}})
                                     << QStringList{QStringLiteral("Зелёный чай"), QStringLiteral("Индия"),
                                                    QStringLiteral("3")};
    // 32 characters is the longest name accepted; refusedInputChangesNothing covers 33. Typed as
    // 32 small letters, it is stored as one capital and 31 small ones, so the length stays the
    // same.
    const QString stored32 = QStringLiteral("Я") + QString(31, QChar(u'я'));
    // This named array owns the bytes that constData points to while GoodsFileOf reads them.
    const QByteArray stored32Utf8 = stored32.toUtf8();
    QTest::newRow("32 characters") << QString(32, QChar(u'я')) << 0 << "1"
                                   << GoodsFileOf({{stored32Utf8.constData(), "Бразилия", 1}})
                                   << QStringList{stored32, QStringLiteral("Бразилия"), QStringLiteral("1")};
    // One above the upper limit is brought down to 1000000 without a message; the next row does
    // the same at the lower end, where -4 becomes 0.
    QTest::newRow("above the range") << "Рис" << 0 << "1000001" << GoodsFileOf({{"Рис", "Бразилия", 1000000}})
                                     << QStringList{QStringLiteral("Рис"), QStringLiteral("Бразилия"),
                                                    QStringLiteral("1000000")};
    QTest::newRow("negative") << "Рис" << 0 << "-4" << GoodsFileOf({{"Рис", "Бразилия", 0}})
                              << QStringList{QStringLiteral("Рис"), QStringLiteral("Бразилия"), QStringLiteral("0")};
    // Text that is no whole number counts as 0. It is not cut to 1 and it does not stop the save.
    QTest::newRow("not a number") << "Рис" << 0 << "1.5" << GoodsFileOf({{"Рис", "Бразилия", 0}})
                                  << QStringList{QStringLiteral("Рис"), QStringLiteral("Бразилия"),
                                                 QStringLiteral("0")};
    // Name, country and quantity all equal those of the second good, yet a fourth record is
    // appended: goods are neither merged nor refused as duplicates.
    QTest::newRow("a duplicate of another good")
        << "Чай" << 1 << "0" << GoodsFileOf({{"Чай", "Индия", 0}})
        << QStringList{QStringLiteral("Чай"), QStringLiteral("Индия"), QStringLiteral("0")};
}

void TestGoodCommands::addAppendsSavesAndRefills() {
    QFETCH(QString, name);
    QFETCH(int, countryRow);
    QFETCH(QString, quantity);
    QFETCH(QByteArray, record);
    QFETCH(QStringList, row);

    TWindowFixture fixture(kThreeGoods);
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    // Starting from a selected good, with its buttons enabled, gives the add command something to
    // change. Otherwise the check in the dialog could not show that the command itself moved the
    // row and disabled the buttons.
    ClickRow(*window.StringGrid1, 2);
    QVERIFY(window.BtnGoodEdit->isEnabled());

    TModalBoxes boxes;
    // Set inside the dialog's callback and checked after the click, so it also proves that the
    // dialog was opened at all.
    bool prepared = false;
    WhenShown<TGoodEditDialog>([&](TGoodEditDialog& dialog) {
        // The add command went to the empty last row before the dialog.
        prepared = window.StringGrid1->Row() == 4 && !window.BtnGoodEdit->isEnabled() &&
                   !window.BtnGoodDelete->isEnabled() && dialog.parent() == &window;
        // A failing QCOMPARE returns from the lambda alone: the input below is then skipped, while
        // the test function carries on after the click.
        QCOMPARE(dialog.ComboBox1->count(), 2);
        QCOMPARE(dialog.Edit1->text(), QString());
        FillAndSave(dialog, name, countryRow, quantity);
    });
    QTest::mouseClick(window.BtnGoodAdd, Qt::LeftButton);
    QVERIFY(prepared);
    QCOMPARE(TextsOf(boxes), QStringList());

    // The old bytes must stand unchanged in front of the new record, so an add neither reorders
    // nor rewrites the goods before it.
    QCOMPARE(fixture.GoodsFile(), kThreeGoods + record);
    QCOMPARE(window.Goods().Count(), 4);
    // Four goods, the row above them and the empty last row make 6. The selection ends on that
    // empty row, number 5, where there is nothing to edit or delete.
    QCOMPARE(window.StringGrid1->RowCount(), 6);
    QCOMPARE(RowTexts(*window.StringGrid1, 4), row);
    QCOMPARE(RowTexts(*window.StringGrid1, 5), QStringList(3, QString()));
    QCOMPARE(window.StringGrid1->Row(), 5);
    QVERIFY(!window.BtnGoodEdit->isEnabled());
    QVERIFY(!window.BtnGoodDelete->isEnabled());
    // Goods do not change the country list; the dialog is gone.
    QCOMPARE(EntriesOf(*window.ListBox1), (QStringList{QStringLiteral("Бразилия"), QStringLiteral("Индия")}));
    // The dialog was a child of the window, as checked while it was open, so one left behind would
    // be found here.
    QVERIFY(window.findChildren<TGoodEditDialog*>().isEmpty());
}

// With no goods there are no countries to offer, so a new good cannot be saved until a country is
// added. The refusal leaves the dialog open and Cancel is the way out.
void TestGoodCommands::addWithAnEmptyCountryList() {
    TWindowFixture fixture(QByteArray{});
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    TModalBoxes boxes;
    int result = 0;
    WhenShown<TGoodEditDialog>([&](TGoodEditDialog& dialog) {
        QCOMPARE(dialog.ComboBox1->count(), 0);
        Type(QStringLiteral("Рис"));
        Click(dialog.BtnSave);
        QVERIFY(dialog.isVisible());
        Click(dialog.BtnCancel);
        // The result is read while the dialog still exists; after the command returns, the
        // reference may no longer be used.
        result = dialog.result();
    });
    QTest::mouseClick(window.BtnGoodAdd, Qt::LeftButton);
    QCOMPARE(TextsOf(boxes), QStringList{QStringLiteral("Страна не выбрана!")});
    QCOMPARE(result, TModalForm::mrCancel);
    QCOMPARE(fixture.GoodsFile(), QByteArray());
    QCOMPARE(window.Goods().Count(), 0);
    // An empty collection still has two rows: the one above the goods and the empty last one.
    QCOMPARE(window.StringGrid1->RowCount(), 2);
}

// Without "goods.txt" the window starts empty; a country added to the
// list lets the first good be saved, which creates the file.
void TestGoodCommands::addCreatesAMissingGoodsFile() {
    TScratchFolder folder;
    QVERIFY(folder.IsValid());
    // The boxes must be watched before the window is made, because its constructor loads the goods
    // and reports the missing file at once.
    TModalBoxes boxes;
    TWindow window;
    QCOMPARE(TextsOf(boxes), QStringList{QStringLiteral("File not found")});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    WhenShown<TEditCountryDialog>([&](TEditCountryDialog& dialog) {
        Type(QStringLiteral("китай"));
        Click(dialog.BtnSave);
    });
    QTest::mouseClick(window.BtnCountryAdd, Qt::LeftButton);
    QCOMPARE(EntriesOf(*window.ListBox1), QStringList{QStringLiteral("Китай")});
    // A country lives in the list alone until a good uses it, so adding one writes no file.
    QVERIFY(!FileExists(QStringLiteral("goods.txt")));

    WhenShown<TGoodEditDialog>(
        [&](TGoodEditDialog& dialog) { FillAndSave(dialog, QStringLiteral("шёлк"), 0, QStringLiteral("40")); });
    QTest::mouseClick(window.BtnGoodAdd, Qt::LeftButton);
    // The full list is compared again: the start-up message is still the single one, so neither
    // command raised another.
    QCOMPARE(TextsOf(boxes), QStringList{QStringLiteral("File not found")});
    QCOMPARE(ReadFile(QStringLiteral("goods.txt")), GoodsFileOf({{"Шёлк", "Китай", 40}}));
    QCOMPARE(RowTexts(*window.StringGrid1, 1),
             (QStringList{QStringLiteral("Шёлк"), QStringLiteral("Китай"), QStringLiteral("40")}));
}

// Every refusal keeps the dialog open; after them, Cancel leaves all as it
// was.
void TestGoodCommands::refusedInputChangesNothing() {
    TWindowFixture fixture(kThreeGoods);
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    const auto gridBefore = GridRows(*window.StringGrid1);
    TModalBoxes boxes;
    WhenShown<TGoodEditDialog>([&](TGoodEditDialog& dialog) {
        // Name and country are both missing here, and the message is about the country, so that
        // check comes first. Each step below mends one fault of the input and meets the next:
        // empty name, 33 characters, then Ω, which Windows-1251 cannot hold.
        Click(dialog.BtnSave);
        ChooseFromList(dialog.ComboBox1, 0);
        Click(dialog.BtnSave);
        Retype(dialog.Edit1, QString(33, QChar(u'ы')));
        Click(dialog.BtnSave);
        Retype(dialog.Edit1, QStringLiteral("Чай Ω"));
        Click(dialog.BtnSave);
        QVERIFY(dialog.isVisible());
        Click(dialog.BtnCancel);
    });
    QTest::mouseClick(window.BtnGoodAdd, Qt::LeftButton);
    QCOMPARE(TextsOf(boxes),
             (QStringList{QStringLiteral("Страна не выбрана!"), QStringLiteral("Строка пустая!"),
                          QStringLiteral("Слишком длинная строка!"), QStringLiteral("Недопустимый символ!")}));
    QCOMPARE(fixture.GoodsFile(), kThreeGoods);
    QCOMPARE(window.Goods().Count(), 3);
    QCOMPARE(GridRows(*window.StringGrid1), gridBefore);
}

// The first three values go to CancelBy; "enter" is handled in the test itself, since that key
// must not close the dialog.
void TestGoodCommands::cancelledAddChangesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
    QTest::newRow("Enter in a field") << "enter";
}

void TestGoodCommands::cancelledAddChangesNothing() {
    QFETCH(QString, how);
    TWindowFixture fixture(kThreeGoods);
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    ClickRow(*window.StringGrid1, 1);
    const auto gridBefore = GridRows(*window.StringGrid1);
    TModalBoxes boxes;
    WhenShown<TGoodEditDialog>([&](TGoodEditDialog& dialog) {
        // A name and a country are entered first, so that an unwanted save would be accepted and
        // show up in the file and the grid.
        Type(QStringLiteral("Рис"));
        ChooseFromList(dialog.ComboBox1, 0);
        if (how != QLatin1String("enter")) {
            CancelBy(how, dialog, dialog.BtnCancel);
        } else {
            // The casts give the list one element type, as the three fields are of different
            // classes. Return in each of them must neither save nor cancel, so the dialog is still
            // visible afterwards and Cancel has to close it.
            for (QWidget* field : {static_cast<QWidget*>(dialog.Edit1), static_cast<QWidget*>(dialog.ComboBox1),
                                   static_cast<QWidget*>(dialog.SpinEdit1)}) {
                field->setFocus();
                Press(Qt::Key_Return);
            }
            QVERIFY(dialog.isVisible());
            Click(dialog.BtnCancel);
        }
    });
    QTest::mouseClick(window.BtnGoodAdd, Qt::LeftButton);
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(fixture.GoodsFile(), kThreeGoods);
    QCOMPARE(window.Goods().Count(), 3);
    QCOMPARE(GridRows(*window.StringGrid1), gridBefore);
    // Cancelling does not bring back row 1, which was selected before: the add command had already
    // moved to the empty row, and it stays there.
    QCOMPARE(window.StringGrid1->Row(), 4);
    QVERIFY(!window.BtnGoodEdit->isEnabled());
    QVERIFY(!window.BtnGoodDelete->isEnabled());
    QVERIFY(window.findChildren<TGoodEditDialog*>().isEmpty());
}

// An edit replaces the record in its place: the second of three goods changes while its neighbours
// keep their bytes and order.
void TestGoodCommands::editKeepsThePosition() {
    TWindowFixture fixture(kThreeGoods);
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    ClickRow(*window.StringGrid1, 2);

    TModalBoxes boxes;
    bool untouched = false;
    WhenShown<TGoodEditDialog>([&](TGoodEditDialog& dialog) {
        // The edit command leaves the row and the buttons as they were.
        untouched = window.StringGrid1->Row() == 2 && window.BtnGoodEdit->isEnabled();
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("Чай"));
        QCOMPARE(dialog.ComboBox1->currentText(), QStringLiteral("Индия"));
        QCOMPARE(dialog.SpinEdit1->Text(), QStringLiteral("0"));
        // Ё lies outside the ranges that change case, and stays upper case.
        FillAndSave(dialog, QStringLiteral("чай ЧЁРНЫЙ "), 0, QStringLiteral("250"));
    });
    QTest::mouseClick(window.BtnGoodEdit, Qt::LeftButton);
    QVERIFY(untouched);
    QCOMPARE(TextsOf(boxes), QStringList());
    QCOMPARE(fixture.GoodsFile(),
             GoodsFileOf({{"Сахар", "Бразилия", 120}, {"Чай чЁрный", "Бразилия", 250}, {"Кофе", "Бразилия", 7}}));
    QCOMPARE(window.Goods().Count(), 3);
    // Get counts from 1, so a good's number equals its grid row.
    QCOMPARE(ToQt(window.Goods().Get(2).Name()), QStringLiteral("Чай чЁрный"));
    QCOMPARE(ToQt(window.Goods().Get(2).Country()), QStringLiteral("Бразилия"));
    QCOMPARE(window.Goods().Get(2).Quantity(), 250);
    QCOMPARE(RowTexts(*window.StringGrid1, 2),
             (QStringList{QStringLiteral("Чай чЁрный"), QStringLiteral("Бразилия"), QStringLiteral("250")}));
    QCOMPARE(RowTexts(*window.StringGrid1, 3),
             (QStringList{QStringLiteral("Кофе"), QStringLiteral("Бразилия"), QStringLiteral("7")}));
    // After a saved edit the selection leaves the good for the empty last row, unlike a cancelled
    // one, which keeps its row.
    QCOMPARE(window.StringGrid1->Row(), 4);
    QVERIFY(!window.BtnGoodEdit->isEnabled());
    QVERIFY(!window.BtnGoodDelete->isEnabled());
}

// The good's country is shown but not chosen; a country no longer in the
// list cannot be kept.
void TestGoodCommands::editNeedsACountryChosen() {
    TWindowFixture fixture(kThreeGoods);
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    // Rename Бразилия in the list: the goods keep it.
    QTest::mouseClick(window.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      window.ListBox1->visualItemRect(window.ListBox1->item(0)).center());
    WhenShown<TEditCountryDialog>([&](TEditCountryDialog& dialog) {
        Retype(dialog.Edit1, QStringLiteral("Перу"));
        Click(dialog.BtnSave);
    });
    QTest::mouseClick(window.BtnCountryEdit, Qt::LeftButton);
    // The new name takes the old one's place, so Перу is now row 0, and the goods that still say
    // Бразилия match no entry.
    QCOMPARE(EntriesOf(*window.ListBox1), (QStringList{QStringLiteral("Перу"), QStringLiteral("Индия")}));

    ClickRow(*window.StringGrid1, 3);
    TModalBoxes boxes;
    WhenShown<TGoodEditDialog>([&](TGoodEditDialog& dialog) {
        QCOMPARE(dialog.ComboBox1->currentText(), QStringLiteral("Бразилия"));
        QCOMPARE(dialog.ComboBox1->itemText(0), QStringLiteral("Перу"));
        // Three saves are tried. The first finds the country shown but not chosen, the second
        // finds typed text that is not in the list, and the third has Перу chosen and succeeds.
        // That gives two messages and one changed good, while Сахар keeps Бразилия.
        Click(dialog.BtnSave);
        Retype(dialog.ComboBox1, QStringLiteral("Бразилия"));
        Click(dialog.BtnSave);
        ChooseFromList(dialog.ComboBox1, 0);
        Click(dialog.BtnSave);
    });
    QTest::mouseClick(window.BtnGoodEdit, Qt::LeftButton);
    QCOMPARE(TextsOf(boxes), (QStringList{QStringLiteral("Страна не выбрана!"), QStringLiteral("Страна не выбрана!")}));
    QCOMPARE(fixture.GoodsFile(), GoodsFileOf({{"Сахар", "Бразилия", 120}, {"Чай", "Индия", 0}, {"Кофе", "Перу", 7}}));
}

// Loading does not limit quantities: 5000000 is read and shown in the grid as it stands. The
// editor's field holds at most 1000000, so saving the dialog lowers the stored value even though
// nobody touched the quantity.
void TestGoodCommands::editOfAQuantityAboveTheRange() {
    TWindowFixture fixture(GoodsFileOf({{"Соль", "Индия", 5000000}}));
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    QCOMPARE(RowTexts(*window.StringGrid1, 1),
             (QStringList{QStringLiteral("Соль"), QStringLiteral("Индия"), QStringLiteral("5000000")}));
    ClickRow(*window.StringGrid1, 1);
    WhenShown<TGoodEditDialog>([&](TGoodEditDialog& dialog) {
        QCOMPARE(dialog.SpinEdit1->Text(), QStringLiteral("1000000"));
        // The country has to be chosen again even when it stays the same, or the save would be
        // refused.
        ChooseFromList(dialog.ComboBox1, 0);
        Click(dialog.BtnSave);
    });
    QTest::mouseClick(window.BtnGoodEdit, Qt::LeftButton);
    QCOMPARE(fixture.GoodsFile(), GoodsFileOf({{"Соль", "Индия", 1000000}}));
}

void TestGoodCommands::cancelledEditChangesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
}

void TestGoodCommands::cancelledEditChangesNothing() {
    QFETCH(QString, how);
    TWindowFixture fixture(kThreeGoods);
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    ClickRow(*window.StringGrid1, 3);
    // A copy, not a reference: a reference would follow any change to the good, and the comparison
    // at the end could not fail.
    const TGood before = window.Goods().Get(3);
    const auto gridBefore = GridRows(*window.StringGrid1);
    WhenShown<TGoodEditDialog>([&](TGoodEditDialog& dialog) {
        Retype(dialog.Edit1, QStringLiteral("Какао"));
        // Row 1 is Индия, while this good has Бразилия, so both name and country would differ if
        // the edit were kept.
        ChooseFromList(dialog.ComboBox1, 1);
        CancelBy(how, dialog, dialog.BtnCancel);
    });
    QTest::mouseClick(window.BtnGoodEdit, Qt::LeftButton);
    QCOMPARE(fixture.GoodsFile(), kThreeGoods);
    QVERIFY(window.Goods().Get(3) == before);
    QCOMPARE(GridRows(*window.StringGrid1), gridBefore);
    QCOMPARE(window.StringGrid1->Row(), 3);
    QVERIFY(window.BtnGoodEdit->isEnabled());
    QVERIFY(window.BtnGoodDelete->isEnabled());
}

// A save that fails leaves the command with the error in the default error
// box: the collection holds the new good, the grid shows it already while
// the box is up, and the next successful save writes everything.
void TestGoodCommands::failedSaveKeepsTheGoodForTheNextSave() {
    TWindowFixture fixture(kThreeGoods);
    QVERIFY(fixture.Ready());
    TWindow& window = *fixture.Window;
    // A folder in the file's place: not even root can put a file there.
    QVERIFY(QFile::remove(QStringLiteral("goods.txt")));
    // The window has already loaded the goods, so the folder affects the save alone. The folder
    // inside it keeps goods.txt from being empty, so a plain removal of an empty folder would not
    // clear the way either.
    QVERIFY(QDir().mkpath(QStringLiteral("goods.txt/blocked")));

    TModalBoxes boxes;
    // Starts at 0 and is set while the box is up; the 4 expected later proves both that the
    // callback ran and that the good was in the collection by then.
    int goodsAtBox = 0;
    boxes.OnBox = [&](const TSeenBox&) {
        goodsAtBox = window.Goods().Count();
        VerifyRefilled(window);
    };
    WhenShown<TGoodEditDialog>(
        [&](TGoodEditDialog& dialog) { FillAndSave(dialog, QStringLiteral("Рис"), 1, QStringLiteral("5")); });
    QTest::mouseClick(window.BtnGoodAdd, Qt::LeftButton);
    QCOMPARE(boxes.Count(), 1);
    QCOMPARE(boxes.At(0).Caption, QCoreApplication::applicationName());
    QCOMPARE(goodsAtBox, 4);
    QCOMPARE(window.Goods().Count(), 4);
    VerifyRefilled(window);
    QCOMPARE(RowTexts(*window.StringGrid1, 4),
             (QStringList{QStringLiteral("Рис"), QStringLiteral("Индия"), QStringLiteral("5")}));
    QVERIFY(window.findChildren<TGoodEditDialog*>().isEmpty());
    QVERIFY(window.isEnabled());

    // The removal must be recursive because of the inner folder. No goods.txt exists after it, so
    // the next save has to create the file.
    QVERIFY(QDir(QStringLiteral("goods.txt")).removeRecursively());
    WhenShown<TGoodEditDialog>(
        [&](TGoodEditDialog& dialog) { FillAndSave(dialog, QStringLiteral("Соль"), 0, QStringLiteral("6")); });
    QTest::mouseClick(window.BtnGoodAdd, Qt::LeftButton);
    QCOMPARE(boxes.Count(), 1);
    // The second add writes five records: the three from the start, Рис from the failed save, and
    // Соль. The box count of 1 shows that this save raised no error, and five goods make 7 grid
    // rows.
    QCOMPARE(fixture.GoodsFile(), kThreeGoods + GoodsFileOf({{"Рис", "Индия", 5}, {"Соль", "Бразилия", 6}}));
    QCOMPARE(window.StringGrid1->RowCount(), 7);
}

// The macro supplies main with the application object that widgets need. The moc file is included
// below it because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestGoodCommands)
#include "tst_goodcommands.moc"
