// Start-up and close of the window on a large register (200,000 goods by
// default, ZAK_LOAD_STARTUP_GOODS to change it): the file loads whole, the
// grid and the country list show it, and closing and destroying the window
// frees everything. In the sanitizer build LeakSanitizer checks the last
// part at the end of the process.
#include <string>

#include <QtTest>

#include "Cp1251.h"
#include "FolderFiles.h"
#include "Goods.h"
#include "ListBox.h"
#include "Main.h"
#include "ModalBoxes.h"
#include "StringGrid.h"
#include "support/ScratchFolder.h"

namespace {

constexpr int kDefaultGoods = 200'000;
constexpr int kCountries = 200;

std::string CountryOf(int i) { return cp1251::FromUtf8("Страна ") + std::to_string(i % kCountries + 1); }
std::string NameOf(int i) { return cp1251::FromUtf8("Товар ") + std::to_string(i); }
std::int32_t QuantityOf(int i) { return (i * 7919) % 1'000'001; }

QByteArray MakeGoodsFile(int goods) {
    std::string file;
    file.reserve(static_cast<std::size_t>(goods) * 32);
    for (int i = 1; i <= goods; ++i) {
        file += NameOf(i) + "\r\n" + CountryOf(i) + "\r\n" + std::to_string(QuantityOf(i)) + "\r\n";
    }
    return QByteArray::fromStdString(file);
}

}  // namespace

class TLoadStartupTest : public QObject {
    Q_OBJECT

private slots:
    void startsAndClosesOnALargeRegister();
};

void TLoadStartupTest::startsAndClosesOnALargeRegister() {
    bool ok = false;
    int goods = qEnvironmentVariableIntValue("ZAK_LOAD_STARTUP_GOODS", &ok);
    if (!ok || goods <= 0) goods = kDefaultGoods;
    TScratchFolder folder;
    QVERIFY(folder.IsValid());
    const QByteArray file = MakeGoodsFile(goods);
    WriteFile(QStringLiteral("goods.txt"), file);

    TModalBoxes boxes;
    auto window = std::make_unique<TWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(window->Goods().Count(), goods);
    TStringGrid& grid = *window->StringGrid1;
    QCOMPARE(grid.RowCount(), goods + 2);
    QCOMPARE(grid.Row(), goods + 1);
    for (const int row : {1, goods / 2, goods}) {
        QCOMPARE(grid.Cells(0, row), NameOf(row));
        QCOMPARE(grid.Cells(1, row), CountryOf(row));
        QCOMPARE(grid.Cells(2, row), std::to_string(QuantityOf(row)));
    }
    QCOMPARE(window->ListBox1->Count(), std::min(goods, kCountries));
    QCOMPARE(window->ListBox1->Item(0), CountryOf(1));

    // Scrolled to the end and back, as a user would look through it.
    QTest::keyClick(grid.viewport(), Qt::Key_Home);
    QCOMPARE(grid.Row(), 1);
    QTest::keyClick(grid.viewport(), Qt::Key_End);
    QCOMPARE(grid.Row(), goods + 1);

    QVERIFY(window->close());
    window.reset();
    QCOMPARE(ReadFile(QStringLiteral("goods.txt")), file);  // nothing is written at the end
}

QTEST_MAIN(TLoadStartupTest)
#include "tst_load_startup.moc"
