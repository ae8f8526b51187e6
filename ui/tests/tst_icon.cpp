// The window's icon comes from the program itself: it shows with no icon
// theme installed and without Qt's SVG plugin.
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWindow>

#include "AppIcon.h"
#include "FolderFiles.h"
#include "Main.h"
#include "support/ScratchFolder.h"

class TIconTest : public QObject {
    Q_OBJECT

private slots:
    void everySizeIsBuiltIn_data();
    void everySizeIsBuiltIn();
    void theWindowShowsIt();
};

void TIconTest::everySizeIsBuiltIn_data() {
    QTest::addColumn<int>("size");
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) QTest::addRow("%d px", size) << size;
}

// Each size is drawn from its own PNG, not scaled from another one.
void TIconTest::everySizeIsBuiltIn() {
    QFETCH(int, size);
    QVERIFY(AppIcon().availableSizes().contains(QSize(size, size)));
    const QImage image = AppIcon().pixmap(QSize(size, size)).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    // Drawn, not blank: the shelf's frame is opaque in the middle of the
    // left edge at every size.
    QVERIFY(qAlpha(image.pixel(size / 8, size / 2)) > 0);
}

// As the program starts it: the application's icon is the window's.
void TIconTest::theWindowShowsIt() {
    TScratchFolder folder;
    QVERIFY(folder.IsValid());
    WriteFile(QStringLiteral("goods.txt"), GoodsFileOf({{"Чай", "Индия", 5}}));
    QApplication::setWindowIcon(AppIcon());
    TWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.windowIcon().isNull());
    QCOMPARE(window.windowIcon().availableSizes(), AppIcon().availableSizes());
    QVERIFY(!window.windowHandle()->icon().isNull());
}

QTEST_MAIN(TIconTest)
#include "tst_icon.moc"
