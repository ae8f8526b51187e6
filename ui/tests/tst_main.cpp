// The main window on real widgets: start-up, the grid and its buttons,
// deleting and sorting goods with the file checked byte for byte, the
// country list, and the error boxes.
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "Cp1251Text.h"
#include "FolderFiles.h"
#include "Goods.h"
#include "GridInput.h"
#include "ListBox.h"
#include "Main.h"
#include "ModalBoxes.h"
#include "StringGrid.h"
#include "WindowState.h"
#include "WindowTexts.h"
#include "support/RunnableByAnyone.h"
#include "support/ScratchFolder.h"

namespace {

// Texts shown by the window are compared as QString through this helper, while file contents are
// compared as bytes built by GoodsFileOf or Cp1251, so a wrong encoding on either side shows up as
// a mismatch.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Tests that send mouse clicks or keys call this first, since real input needs an exposed window.
// A failed wait is recorded as a test failure, but the QVERIFY returns only from this helper, not
// from the test that called it.
void Show(TWindow& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// Sugar and coffee share a country, so a file with both has fewer countries than goods. The other
// goods each have a country of their own, which lets a test on several countries count one list
// entry per good.
const TGoodLines kSugar{"Сахар", "Бразилия", 120};
const TGoodLines kTea{"Чай", "Индия", 0};
const TGoodLines kRice{"Рис", "Китай", 7};
const TGoodLines kCoffee{"Кофе", "Бразилия", 15};
const TGoodLines kWine{"Вино", "Армения", 3};

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, so the two names must change together. The tests share no state: each makes its own
// scratch folder and window. The order inside a test matters, because the TWindow constructor
// already reads goods.txt: the folder and file come first, then TModalBoxes where boxes are
// counted, and the window last.
class TMainTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithoutFile();
    void startsFromFile_data();
    void startsFromFile();
    void layout();
    void anchorsFollowResize();
    void tabOrder();
    void buttonsFollowCurrentRow();
    void rangeHighlightLeavesCurrentRow();
    void deletesCurrentGood_data();
    void deletesCurrentGood();
    void deletesOnlyCurrentRowOfHighlight();
    void sortsByCountry_data();
    void sortsByCountry();
    void deletesCountry();
    void countrySelectionFromCodeEnablesNothing();
    void countryListByKeys_data();
    void countryListByKeys();
    void failedSaveRefillsGrid_data();
    void failedSaveRefillsGrid();
};

// With no goods.txt the constructor itself raises the error box, so boxes has to exist before
// window, and the count is already 1 before Show is called.
void TMainTest::startsWithoutFile() {
    TScratchFolder folder;
    TModalBoxes boxes;
    TWindow window;
    QCOMPARE(boxes.Count(), 1);
    QCOMPARE(boxes.At(0).Caption, Text("Ошибка"));
    QCOMPARE(boxes.At(0).Text, QStringLiteral("File not found"));
    QCOMPARE(boxes.At(0).Icon, QMessageBox::Critical);
    // The box comes up while the window is still hidden: a load error is reported before the user
    // sees the grid.
    QVERIFY(!boxes.At(0).VisibleWindows.contains(QStringLiteral("Window")));

    Show(window);
    // Two rows are the least the grid has: row 0 is the header and row 1 the empty last row, which
    // is also the current one. No good stands behind it, hence the disabled edit and delete
    // buttons below.
    QCOMPARE(window.StringGrid1->RowCount(), 2);
    QCOMPARE(window.StringGrid1->Row(), 1);
    QCOMPARE(RowTexts(*window.StringGrid1, 1), QStringList(3, QString()));
    QCOMPARE(window.ListBox1->Count(), 0);
    for (QPushButton* button :
         {window.BtnGoodEdit, window.BtnGoodDelete, window.BtnCountryEdit, window.BtnCountryDelete}) {
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    }
    QVERIFY(window.BtnGoodAdd->isEnabled());
    QVERIFY(window.BtnGoodSort->isEnabled());
    QVERIFY(window.BtnCountryAdd->isEnabled());
    // Starting without a file must not create one; the file appears only when something is saved.
    QVERIFY(!FileExists(QStringLiteral("goods.txt")));
}

// An empty error means that no box is expected. In the rows with an error, the expected goods and
// countries are both empty, because one bad record discards the whole load.
void TMainTest::startsFromFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("countries");

    QTest::newRow("empty file") << QByteArray() << QString() << QList<QStringList>{} << QStringList{};
    // Three goods give two countries: Бразилия comes from the first good, and its second
    // appearance in the third adds nothing. The list keeps the order of the file and is not
    // sorted.
    QTest::newRow("countries in order of first appearance")
        << GoodsFileOf({kSugar, kTea, kCoffee}) << QString()
        << QList<QStringList>{{Text("Сахар"), Text("Бразилия"), QStringLiteral("120")},
                              {Text("Чай"), Text("Индия"), QStringLiteral("0")},
                              {Text("Кофе"), Text("Бразилия"), QStringLiteral("15")}}
        << QStringList{Text("Бразилия"), Text("Индия")};
    // Outer blanks are dropped, the first letter is raised and the rest lowered, so "  сАХАР "
    // becomes "Сахар". The quantity " 007" is read as the number 7 and shown without its zeros.
    QTest::newRow("names normalised, LF line ends")
        << Cp1251("  сАХАР \nбРАЗИЛИЯ\n 007\n") << QString()
        << QList<QStringList>{{Text("Сахар"), Text("Бразилия"), QStringLiteral("7")}} << QStringList{Text("Бразилия")};
    // The two valid records before the negative one are not kept either, and the valid one after
    // it is never shown.
    QTest::newRow("negative quantity in the third record")
        << GoodsFileOf({kSugar, kTea}) + Cp1251("Рис\r\nКитай\r\n-3\r\n") + GoodsFileOf({kCoffee})
        << Text("Количество не может быть отрицательным!") << QList<QStringList>{} << QStringList{};
    // Digits followed by letters are refused as a whole; 12abc is not cut down to 12.
    QTest::newRow("quantity not a number")
        << GoodsFileOf({kSugar}) + Cp1251("Рис\r\nКитай\r\n12abc\r\n") << QStringLiteral("Invalid numeric input")
        << QList<QStringList>{} << QStringList{};
    // The extra line is taken as the start of another record, whose name is then empty. A trailing
    // blank line is therefore an error, not padding to be skipped.
    QTest::newRow("blank line after the last record")
        << GoodsFileOf({kSugar}) + "\r\n"
        << Text("Строка пустая!") << QList<QStringList>{} << QStringList{};
}

void TMainTest::startsFromFile() {
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, countries);
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), file);

    TModalBoxes boxes;
    TWindow window;
    if (error.isEmpty()) {
        QCOMPARE(boxes.Count(), 0);
    } else {
        QCOMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.At(0).Caption, Text("Ошибка"));
        QCOMPARE(boxes.At(0).Text, error);
        // As with a missing file, the box must appear before the window is visible.
        QVERIFY(!boxes.At(0).VisibleWindows.contains(QStringLiteral("Window")));
    }
    Show(window);

    TStringGrid& grid = *window.StringGrid1;
    // Row 0 of the grid reads as the header captions, so goods are numbered from 1. The next check
    // asks the model for the same caption, with its columns counted from 0.
    QCOMPARE(RowTexts(grid, 0), (QStringList{Text("Наименование"), Text("Страна-импортёр"), Text("Количество")}));
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), Text("Страна-импортёр"));
    // The header and the empty last row add two: three goods give RowCount 5, with goods in rows 1
    // to 3 and the empty row 4 current. After a failed load the sum is 0 + 2, the same as for an
    // empty file.
    QCOMPARE(grid.RowCount(), static_cast<int>(rows.size()) + 2);
    for (int i = 0; i < rows.size(); ++i) QCOMPARE(RowTexts(grid, i + 1), rows[i]);
    const int last = grid.RowCount() - 1;
    QCOMPARE(RowTexts(grid, last), QStringList(3, QString()));
    QCOMPARE(grid.Row(), last);
    QCOMPARE(EntriesOf(*window.ListBox1), countries);
    for (QPushButton* button :
         {window.BtnGoodEdit, window.BtnGoodDelete, window.BtnCountryEdit, window.BtnCountryDelete}) {
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    }
    // Loading never writes.
    QCOMPARE(ReadFile(QStringLiteral("goods.txt")), file);
}

// The window is never shown here, so these are the sizes its constructor sets. Geometry is
// relative to the parent widget, which is why buttons inside a group box have small coordinates.
// The later resize test starts from these numbers, so both tests have to change together.
void TMainTest::layout() {
    TScratchFolder folder;
    // An empty file loads without an error, so no modal box interrupts the constructor, and no
    // TModalBoxes is needed.
    WriteFile(QStringLiteral("goods.txt"), {});
    TWindow window;
    QCOMPARE(window.windowTitle(), Text("Закромник"));
    QCOMPARE(window.size(), QSize(930, 336));
    QCOMPARE(window.font().pixelSize(), 16);
    QCOMPARE(window.StringGrid1->font().pixelSize(), 16);
    QCOMPARE(window.StringGrid1->geometry(), QRect(8, 40, 579, 288));
    QCOMPARE(window.ListBox1->geometry(), QRect(594, 40, 185, 288));
    QCOMPARE(window.GroupBox1->geometry(), QRect(784, 32, 145, 161));
    QCOMPARE(window.GroupBox2->geometry(), QRect(785, 200, 145, 125));
    QCOMPARE(window.BtnGoodSort->geometry(), QRect(8, 120, 129, 25));
    QCOMPARE(window.BtnCountryDelete->parentWidget(), window.GroupBox2);
    QCOMPARE(window.Label1->text(), Text("Товары"));
    QCOMPARE(window.Label2->text(), Text("Страны"));
    QCOMPARE(window.GroupBox1->title(), Text("Товары"));
    QCOMPARE(window.GroupBox2->title(), Text("Страны"));
    QCOMPARE(window.BtnGoodEdit->text(), Text("Редактировать"));
    QCOMPARE(window.StringGrid1->columnWidth(0), 200);
    QCOMPARE(window.StringGrid1->columnWidth(1), 200);
    QCOMPARE(window.StringGrid1->columnWidth(2), 100);
    QCOMPARE(window.StringGrid1->verticalHeader()->defaultSectionSize(), 24);
    QCOMPARE(window.StringGrid1->ColCount(), 3);
    QCOMPARE(window.StringGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The widgets are also looked up by object name, because the member pointers alone would not
    // show that the names are set. Other checks here print objectName when they fail.
    for (const char* name :
         {"Label1", "StringGrid1", "ListBox1", "Label2", "GroupBox1", "BtnGoodAdd", "BtnGoodEdit", "BtnGoodDelete",
          "BtnGoodSort", "GroupBox2", "BtnCountryAdd", "BtnCountryEdit", "BtnCountryDelete"}) {
        QVERIFY2(window.findChild<QWidget*>(QLatin1String(name)) != nullptr, name);
    }
}

void TMainTest::anchorsFollowResize() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), {});
    TWindow window;
    Show(window);
    // This is 100 pixels more each way than the 930 by 336 of the layout test, so every expected
    // value below is the starting one, or that plus 100. The grid, for example, goes from 579 by
    // 288 to 679 by 388.
    window.resize(1030, 436);
    // The first comparison is retried because the resize may reach the widgets only through the
    // event loop. Once the grid has its new size, the others are compared at once.
    QTRY_COMPARE(window.StringGrid1->geometry(), QRect(8, 40, 679, 388));  // stretches both ways
    QCOMPARE(window.ListBox1->geometry(), QRect(694, 40, 185, 388));       // moves, stretches down
    QCOMPARE(window.Label1->geometry().topLeft(), QPoint(8, 16));          // stays
    QCOMPARE(window.Label2->geometry().topLeft(), QPoint(694, 16));        // moves
    QCOMPARE(window.GroupBox1->geometry(), QRect(884, 32, 145, 161));      // moves
    QCOMPARE(window.GroupBox2->geometry(), QRect(885, 200, 145, 225));     // moves, stretches down
    // The button keeps its place although its group box moved, since its position is counted from
    // the box.
    QCOMPARE(window.BtnCountryAdd->geometry(), QRect(8, 24, 129, 25));
}

void TMainTest::tabOrder() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), GoodsFileOf({kSugar}));
    TWindow window;
    Show(window);
    window.activateWindow();
    // Focus is given only once the window is active, so this waits for it. The grid is the
    // starting point, and the list below ends with it to prove that the order closes into a ring.
    QTRY_COMPARE(QApplication::focusWidget(), window.StringGrid1);
    // The disabled edit and delete buttons are left out.
    const QList<QWidget*> expected{window.ListBox1, window.BtnGoodAdd, window.BtnGoodSort, window.BtnCountryAdd,
                                   window.StringGrid1};
    for (QWidget* next : expected) {
        // The key goes to whatever has the focus now. The first Tab is thus pressed in the grid
        // and has to leave it, not step to the next cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TMainTest::buttonsFollowCurrentRow() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), GoodsFileOf({kSugar, kTea, kRice}));
    TWindow window;
    Show(window);
    TStringGrid& grid = *window.StringGrid1;
    // The rule under test is that editing and deleting are enabled exactly when the current row
    // holds a good. With three goods these are rows 1 to 3; row 4 is the empty last one.
    auto verify = [&](int row, bool enabled) {
        QCOMPARE(grid.Row(), row);
        QCOMPARE(window.BtnGoodEdit->isEnabled(), enabled);
        QCOMPARE(window.BtnGoodDelete->isEnabled(), enabled);
    };
    verify(4, false);
    ClickRow(grid, 2);
    verify(2, true);
    ClickRow(grid, 4);
    verify(4, false);
    QTest::keyClick(grid.viewport(), Qt::Key_Up);
    verify(3, true);
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    verify(4, false);
    QTest::keyClick(grid.viewport(), Qt::Key_Down);  // stays on the last row
    verify(4, false);
    // Shift with an arrow key does move the current row, from 4 to 3, so the buttons follow it.
    // Shift with a click does not, as the next test shows.
    QTest::keyClick(grid.viewport(), Qt::Key_Up, Qt::ShiftModifier);
    verify(3, true);
    QTest::keyClick(grid.viewport(), Qt::Key_Home);
    verify(1, true);
    QTest::keyClick(grid.viewport(), Qt::Key_Up);  // the header row never becomes current
    verify(1, true);
    QTest::keyClick(grid.viewport(), Qt::Key_End);
    verify(4, false);
    // Moving sideways changes the column at most and must leave both the row and the buttons
    // alone.
    QTest::keyClick(grid.viewport(), Qt::Key_Left);
    verify(4, false);
}

// The highlighted range and the current row are separate things, and the buttons follow only the
// current row. Here the highlight covers goods while the buttons stay disabled, because the range
// began on the empty row.
void TMainTest::rangeHighlightLeavesCurrentRow() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), GoodsFileOf({kSugar, kTea, kRice}));
    TWindow window;
    Show(window);
    TStringGrid& grid = *window.StringGrid1;

    // Shift and a click from the empty last row: the buttons stay disabled.
    ClickRow(grid, 1, Qt::ShiftModifier);
    QCOMPARE(grid.Row(), 4);
    QCOMPARE(grid.HighlightTop(), 1);
    QCOMPARE(grid.HighlightBottom(), 4);
    QVERIFY(!window.BtnGoodDelete->isEnabled());
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 4);

    // Dragging from a good extends the highlight; the current row is where it began.
    DragRows(grid, 1, 3);
    QCOMPARE(grid.Row(), 1);
    QCOMPARE(grid.HighlightTop(), 1);
    QCOMPARE(grid.HighlightBottom(), 3);
    QVERIFY(window.BtnGoodDelete->isEnabled());

    // A plain click collapses the highlight to the clicked row.
    ClickRow(grid, 2);
    QCOMPARE(grid.HighlightTop(), 2);
    QCOMPARE(grid.HighlightBottom(), 2);
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
}

void TMainTest::deletesCurrentGood_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("in the middle") << GoodsFileOf({kSugar, kTea, kRice}) << 2 << GoodsFileOf({kSugar, kRice});
    QTest::newRow("the first") << GoodsFileOf({kSugar, kTea, kRice}) << 1 << GoodsFileOf({kTea, kRice});
    QTest::newRow("the last") << GoodsFileOf({kSugar, kTea, kRice}) << 3 << GoodsFileOf({kSugar, kTea});
    // Deleting the only good leaves an existing file of zero bytes, which the next start loads
    // without an error.
    QTest::newRow("the only good") << GoodsFileOf({kSugar}) << 1 << QByteArray();
}

void TMainTest::deletesCurrentGood() {
    QFETCH(QByteArray, file);
    QFETCH(int, row);
    QFETCH(QByteArray, after);
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), file);
    TModalBoxes boxes;
    TWindow window;
    Show(window);
    const QStringList countries = EntriesOf(*window.ListBox1);
    // Taken before the delete so that the vacated row can be checked. With three goods this is row
    // 4; after the delete the empty row is 3, that is lastBefore - 1. With one good the numbers
    // are 2 and 1.
    const int lastBefore = window.StringGrid1->RowCount() - 1;

    ClickRow(*window.StringGrid1, row);
    QVERIFY(window.BtnGoodDelete->isEnabled());
    QTest::mouseClick(window.BtnGoodDelete, Qt::LeftButton);

    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(ReadFile(QStringLiteral("goods.txt")), after);
    VerifyRefilled(window);
    // The row that held the former last good is now the empty last row or
    // gone; none of its texts remain.
    QCOMPARE(RowTexts(*window.StringGrid1, lastBefore - 1), QStringList(3, QString()));
    // A country stays in the list even when its last good is deleted: removing tea does not remove
    // Индия. The list is built from the goods at start-up and afterwards changes only by its own
    // commands.
    QCOMPARE(EntriesOf(*window.ListBox1), countries);
}

void TMainTest::deletesOnlyCurrentRowOfHighlight() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), GoodsFileOf({kSugar, kTea, kRice, kCoffee}));
    TWindow window;
    Show(window);
    ClickRow(*window.StringGrid1, 2);
    // The highlight now covers rows 2 to 4 while row 2 stays current. Only tea, the good in row 2,
    // may go; rice and coffee are highlighted but must survive.
    ClickRow(*window.StringGrid1, 4, Qt::ShiftModifier);
    QCOMPARE(window.StringGrid1->HighlightBottom(), 4);
    QTest::mouseClick(window.BtnGoodDelete, Qt::LeftButton);
    QCOMPARE(ReadFile(QStringLiteral("goods.txt")), GoodsFileOf({kSugar, kRice, kCoffee}));
    VerifyRefilled(window);
}

void TMainTest::sortsByCountry_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("after");

    // The order by country is Армения, Бразилия, Индия, Китай, which puts wine first and rice
    // last, whatever the names of the goods.
    QTest::newRow("four countries") << GoodsFileOf({kRice, kSugar, kWine, kTea})
                                    << GoodsFileOf({kWine, kSugar, kTea, kRice});
    QTest::newRow("one good") << GoodsFileOf({kTea}) << GoodsFileOf({kTea});
    QTest::newRow("no goods") << QByteArray() << QByteArray();
    // A sort saves the whole register, so the line ends change along with the order.
    QTest::newRow("LF line ends rewritten as CR LF")
        << Cp1251("Чай\nИндия\n0\nСахар\nБразилия\n120\n") << GoodsFileOf({kSugar, kTea});
}

void TMainTest::sortsByCountry() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, after);
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), file);
    TModalBoxes boxes;
    TWindow window;
    Show(window);
    const QStringList countries = EntriesOf(*window.ListBox1);
    // Moves the current row off the empty last one before the sort, so that the refill has a
    // different row to start from. With no goods, row 1 is itself the empty last row.
    ClickRow(*window.StringGrid1, 1);

    QTest::mouseClick(window.BtnGoodSort, Qt::LeftButton);

    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(ReadFile(QStringLiteral("goods.txt")), after);
    VerifyRefilled(window);
    QCOMPARE(EntriesOf(*window.ListBox1), countries);  // the list is not reordered
}

void TMainTest::deletesCountry() {
    TScratchFolder folder;
    const QByteArray file = GoodsFileOf({kSugar, kTea, kRice});
    WriteFile(QStringLiteral("goods.txt"), file);
    TWindow window;
    Show(window);
    TListBox& list = *window.ListBox1;
    QCOMPARE(EntriesOf(list), (QStringList{Text("Бразилия"), Text("Индия"), Text("Китай")}));

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
    // List entries are counted from 0, unlike the goods, so index 1 is the second country, Индия.
    QCOMPARE(list.ItemIndex(), 1);
    QVERIFY(window.BtnCountryEdit->isEnabled());
    QVERIFY(window.BtnCountryDelete->isEnabled());
    QTest::mouseClick(window.BtnCountryDelete, Qt::LeftButton);
    QCOMPARE(EntriesOf(list), (QStringList{Text("Бразилия"), Text("Китай")}));
    // Deleting leaves nothing selected, not the neighbouring entry, so a second press of the
    // button cannot remove another country by accident.
    QCOMPARE(list.ItemIndex(), -1);
    QVERIFY(!window.BtnCountryEdit->isEnabled());
    QVERIFY(!window.BtnCountryDelete->isEnabled());

    // By keyboard: the arrow keys select, and the buttons follow.
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Down);
    // Only that some entry is selected matters here; which entry each key selects is checked in
    // countryListByKeys.
    QVERIFY(list.ItemIndex() >= 0);
    QVERIFY(window.BtnCountryDelete->isEnabled());
    QTest::mouseClick(window.BtnCountryDelete, Qt::LeftButton);
    QCOMPARE(list.Count(), 1);

    // The goods and their file are untouched.
    QCOMPARE(ReadFile(QStringLiteral("goods.txt")), file);
    // The country list and the goods are independent after loading: good 2 still names Индия
    // although that entry was deleted from the list.
    QCOMPARE(window.Goods().Count(), 3);
    QCOMPARE(ToQt(window.Goods().Get(2).Country()), Text("Индия"));
}

void TMainTest::countrySelectionFromCodeEnablesNothing() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), GoodsFileOf({kSugar, kTea}));
    TWindow window;
    Show(window);
    // Selecting through SetItemIndex changes the selection but is not a user's choice, so the
    // buttons must not react. The same selection made by a click or a key enables them.
    window.ListBox1->SetItemIndex(1);
    QCOMPARE(window.ListBox1->ItemIndex(), 1);
    QVERIFY(!window.BtnCountryEdit->isEnabled());
    QVERIFY(!window.BtnCountryDelete->isEnabled());
}

// Tabbed into from the grid, as a keyboard user comes to it: each selection
// made with the keys is the user's and enables the country buttons.
void TMainTest::countryListByKeys_data() {
    QTest::addColumn<int>("countries");  // one, or three
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("selected");
    const int down = Qt::Key_Down;
    QTest::newRow("the first Down selects the first") << 3 << QList<int>{down} << 0;
    QTest::newRow("the second Down the second") << 3 << QList<int>{down, down} << 1;
    // With nothing selected, Up goes to the first entry just as Down does; it does not wrap round
    // to the last.
    QTest::newRow("Up from none selects the first") << 3 << QList<int>{Qt::Key_Up} << 0;
    QTest::newRow("End selects the last") << 3 << QList<int>{int(Qt::Key_End)} << 2;
    QTest::newRow("Home after End the first") << 3 << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
    QTest::newRow("Up after End the one before") << 3 << QList<int>{Qt::Key_End, Qt::Key_Up} << 1;
    QTest::newRow("one entry, Down") << 1 << QList<int>{down} << 0;
    QTest::newRow("one entry, Up") << 1 << QList<int>{int(Qt::Key_Up)} << 0;
    QTest::newRow("one entry, End") << 1 << QList<int>{int(Qt::Key_End)} << 0;
}

void TMainTest::countryListByKeys() {
    QFETCH(int, countries);
    QFETCH(QList<int>, keys);
    QFETCH(int, selected);
    TScratchFolder folder;
    // Each of these goods has its own country, so one good gives one list entry and three give
    // three.
    WriteFile(QStringLiteral("goods.txt"), countries == 1 ? GoodsFileOf({kSugar}) : GoodsFileOf({kSugar, kTea, kRice}));
    TWindow window;
    Show(window);
    window.activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), window.StringGrid1);
    QTest::keyClick(window.StringGrid1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.ListBox1);
    // Receiving the focus must not select an entry by itself. Otherwise the first Down would land
    // on the second country instead of the first.
    QCOMPARE(window.ListBox1->ItemIndex(), -1);
    for (const int key : keys) QTest::keyClick(window.ListBox1, static_cast<Qt::Key>(key));
    QCOMPARE(window.ListBox1->ItemIndex(), selected);
    QVERIFY(window.BtnCountryEdit->isEnabled());
    QVERIFY(window.BtnCountryDelete->isEnabled());
}

// A save that fails (a read-only goods.txt, as an unprivileged user: the
// permission bits do not stop root) reaches the default error box; the
// grid still shows what the collection now holds, and the window goes on.
void TMainTest::failedSaveRefillsGrid_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<QStringList>>("rows");
    // The file holds rice, sugar and tea in that order. Deleting row 1 leaves sugar and tea;
    // sorting by country moves rice, from Китай, to the end. The tag "delete" is also compared in
    // the test when it runs as root, so renaming it here means renaming it there.
    QTest::newRow("delete") << QStringLiteral("delete")
                            << QList<QStringList>{{Text("Сахар"), Text("Бразилия"), QStringLiteral("120")},
                                                  {Text("Чай"), Text("Индия"), QStringLiteral("0")}};
    QTest::newRow("sort") << QStringLiteral("sort")
                          << QList<QStringList>{{Text("Сахар"), Text("Бразилия"), QStringLiteral("120")},
                                                {Text("Чай"), Text("Индия"), QStringLiteral("0")},
                                                {Text("Рис"), Text("Китай"), QStringLiteral("7")}};
}

void TMainTest::failedSaveRefillsGrid() {
    // Root could write the read-only file and no error would come, so under root the test only
    // starts a copy of itself and judges its output. The copy is not root, skips this branch and
    // goes through both data rows.
    if (geteuid() == 0) {
        // Runs this test function again as an unprivileged user; its data
        // rows run there, so here only the first one starts it.
        if (QLatin1String(QTest::currentDataTag()) != QLatin1String("delete")) return;
        // The number serves as both user and group. It must not be 0, since the copy would then be
        // root again and take this same branch.
        const QString uid = qEnvironmentVariable("ZAK_NOBODY_UID", QStringLiteral("65534"));
        QProcess child;
        // The current folder, and the offscreen screen's file, may be where only root can go (a checkout in
        // /root); the rows need no particular screen.
        child.setWorkingDirectory(QStringLiteral("/tmp"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Clearing the supplementary groups keeps the copy from holding on to root's group rights.
        // The function name as the last argument limits the run to this one test.
        child.start(
            QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=") + uid, QStringLiteral("--regid=") + uid, QStringLiteral("--clear-groups"),
             QString::fromStdString(runnable::RunnableByAnyone(QCoreApplication::applicationFilePath().toStdString())),
             QStringLiteral("failedSaveRefillsGrid")});
        // The limit is two minutes. A setpriv that cannot be started also ends here, as
        // waitForFinished then returns false.
        QVERIFY2(child.waitForFinished(120000), "the unprivileged run did not finish");
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // Four is the two data rows plus initTestCase and cleanupTestCase, which Qt Test counts as
        // well. An added data row raises this number, and the check catches a run that ended well
        // without running the rows.
        QVERIFY2(output.contains("Totals: 4 passed"), output.constData());
        return;
    }
    QFETCH(QString, command);
    QFETCH(QList<QStringList>, rows);
    TScratchFolder folder;
    QVERIFY(folder.IsValid());
    const QByteArray file = GoodsFileOf({kRice, kSugar, kTea});
    WriteFile(QStringLiteral("goods.txt"), file);
    QVERIFY(::chmod("goods.txt", 0444) == 0);

    TModalBoxes boxes;
    TWindow window;
    Show(window);
    QCOMPARE(boxes.Count(), 0);  // a read-only file loads
    // Sorting needs no particular row, but deleting does: the window starts on the empty last row,
    // where the delete button is disabled.
    QPushButton* button = window.BtnGoodSort;
    if (command == QLatin1String("delete")) {
        ClickRow(*window.StringGrid1, 1);
        button = window.BtnGoodDelete;
    }
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(boxes.Count(), 1);
    QCOMPARE(boxes.At(0).Text, QStringLiteral("File access denied"));
    QCOMPARE(boxes.At(0).Icon, QMessageBox::Critical);
    // This box bears the application's name, while load errors at start-up are headed "Ошибка".
    // The next line pins that name to the program's file name.
    QCOMPARE(boxes.At(0).Caption, QCoreApplication::applicationName());
    QCOMPARE(boxes.At(0).Caption, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // The refused save must leave the old contents whole, not a truncated or half-written file.
    QCOMPARE(ReadFile(QStringLiteral("goods.txt")), file);

    // The collection holds the change, and so does the grid.
    QCOMPARE(window.Goods().Count(), static_cast<int>(rows.size()));
    VerifyRefilled(window);
    for (int i = 0; i < rows.size(); ++i) QCOMPARE(RowTexts(*window.StringGrid1, i + 1), rows[i]);

    // The window goes on: the rows stand for the collection's goods.
    QVERIFY(window.isVisible());
    ClickRow(*window.StringGrid1, 1);
    QVERIFY(window.BtnGoodDelete->isEnabled());
    // The file is still read-only, so this delete raises a second box and again takes effect in
    // memory only. Sugar is in row 1 for both commands, so the new first good is rows[1], tea.
    QTest::mouseClick(window.BtnGoodDelete, Qt::LeftButton);
    QCOMPARE(boxes.Count(), 2);
    QCOMPARE(window.Goods().Count(), static_cast<int>(rows.size()) - 1);
    QCOMPARE(ToQt(window.Goods().Get(1).Name()), rows[1][0]);
    VerifyRefilled(window);
}

// The widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TMainTest)
#include "tst_main.moc"
