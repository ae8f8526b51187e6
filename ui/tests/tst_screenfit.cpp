// The forms on screens with less room than they were designed for: the
// fit of a designed place into an available area, and the main window
// and both dialogs on the screen that this run has (CTest runs it on a
// 1280 x 800 screen as it is, scaled by two, and on Qt's offscreen default
// of 800 x 800). Where the designed place fits it holds; otherwise each
// form, frame included, lies inside the screen's available area, and the
// main window's anchors keep its controls inside it.
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include "CountryEditor.h"
#include "FolderFiles.h"
#include "GoodEditor.h"
#include "ListBox.h"
#include "Main.h"
#include "ScreenFit.h"
#include "StringGrid.h"
#include "support/ScratchFolder.h"

namespace {

const TGoodLines kSugar{"Сахар", "Бразилия", 120};

void Show(TWindow& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The place a window takes with the designed frame around its client area.
QRect FramedPlace(const QWidget& window) { return {window.pos(), window.size().grownBy(kDesignedFrame)}; }

// The form is at its designed place where that fits; otherwise inside the available area.
void VerifyPlaced(const QWidget& form, QPoint designedPosition, QSize designedSize) {
    const QRect designed(designedPosition, designedSize.grownBy(kDesignedFrame));
    if (Available().contains(designed)) {
        QCOMPARE(form.pos(), designedPosition);
        QCOMPARE(form.size(), designedSize);
    } else {
        QVERIFY2(Available().contains(FramedPlace(form)), qPrintable(form.objectName()));
    }
}

}  // namespace

class TScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void screen();
    void fitInArea_data();
    void fitInArea();
    void mainWindow();
    void dialogs();
    void smallerWindowKeepsEverythingReachable();
};

// The screen that CTest meant this run to have (ZAK_EXPECTED_AREA, such as 1280x800), in logical pixels.
void TScreenFitTest::screen() {
    const QString expected = qEnvironmentVariable("ZAK_EXPECTED_AREA");
    QVERIFY2(!expected.isEmpty(), "ZAK_EXPECTED_AREA is not set");
    const QSize size = Available().size();
    QCOMPARE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), expected);
}

void TScreenFitTest::fitInArea_data() {
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");  // the frame's corner and the client area's size

    QTest::newRow("fits: as designed") << QPoint(176, 221) << QSize(930, 336) << QRect(0, 0, 1280, 800)
                                       << QRect(176, 221, 930, 336);
    QTest::newRow("exactly fits") << QPoint(0, 0) << QSize(1264, 761) << QRect(0, 0, 1280, 800)
                                  << QRect(0, 0, 1264, 761);
    // QT_SCALE_FACTOR=2 on 1280 x 800.
    QTest::newRow("scaled screen") << QPoint(176, 221) << QSize(930, 336) << QRect(0, 0, 640, 400)
                                   << QRect(0, 25, 624, 336);
    QTest::newRow("too low: moved up") << QPoint(176, 221) << QSize(930, 336) << QRect(0, 0, 1280, 500)
                                       << QRect(176, 125, 930, 336);
    QTest::newRow("panel on top and left")
        << QPoint(0, 0) << QSize(369, 164) << QRect(48, 32, 1232, 768) << QRect(48, 32, 369, 164);
    QTest::newRow("second screen, too far right")
        << QPoint(2500, 100) << QSize(369, 164) << QRect(1280, 0, 1024, 768) << QRect(1919, 100, 369, 164);
    QTest::newRow("smaller than the frame")
        << QPoint(10, 10) << QSize(238, 117) << QRect(0, 0, 10, 20) << QRect(0, 0, 0, 0);
}

void TScreenFitTest::fitInArea() {
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);
    QCOMPARE(FitInArea(position, size, available), fitted);
}

void TScreenFitTest::mainWindow() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), {});
    TWindow window;
    VerifyPlaced(window, QPoint(176, 221), QSize(930, 336));
    Show(window);
    VerifyPlaced(window, QPoint(176, 221), QSize(930, 336));
}

void TScreenFitTest::dialogs() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), {});
    TWindow window;
    TGoodEditDialog good(&window);
    VerifyPlaced(good, QPoint(358, 124), QSize(369, 164));
    QCOMPARE(good.minimumSize(), good.maximumSize());  // still of a fixed size
    TEditCountryDialog country(&window);
    VerifyPlaced(country, QPoint(383, 189), QSize(238, 117));
}

// A window smaller than designed (a small screen, or -qwindowgeometry
// 800x400): the buttons are all inside it, and the grid scrolls to the
// quantity column.
void TScreenFitTest::smallerWindowKeepsEverythingReachable() {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), GoodsFileOf({kSugar}));
    TWindow window;
    Show(window);
    window.resize(800, 400);
    QTRY_COMPARE(window.size(), QSize(800, 400));
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        const QRect place(button->mapTo(&window, QPoint(0, 0)), button->size());
        QVERIFY2(window.rect().contains(place), qPrintable(button->objectName()));
    }
    TStringGrid& grid = *window.StringGrid1;
    QVERIFY(grid.geometry().right() < window.ListBox1->geometry().left());
    QScrollBar& scroll = *grid.horizontalScrollBar();
    QVERIFY(scroll.maximum() > 0);
    scroll.setValue(scroll.maximum());
    const int quantity = grid.columnViewportPosition(2);
    QVERIFY(quantity >= 0);
    QVERIFY(quantity + grid.columnWidth(2) <= grid.viewport()->width());
}

QTEST_MAIN(TScreenFitTest)
#include "tst_screenfit.moc"
