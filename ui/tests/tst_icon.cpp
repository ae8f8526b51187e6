// The window's icon comes from the program itself: it shows with no icon
// theme installed and without Qt's SVG plugin.
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTest>
#include <QWindow>

#include "AppIcon.h"
#include "FolderFiles.h"
#include "Main.h"
#include "support/ScratchFolder.h"

namespace {

QList<QSize> Sorted(QList<QSize> sizes) {
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    return sizes;
}

// The sizes of the icon's PNGs in the source tree, which the package installs: each must be built in.
QList<QSize> SourceSizes() {
    QList<QSize> sizes;
    const QDir folder(QStringLiteral(ZAK_UI_FOLDER "/icons"));
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        sizes << QImageReader(folder.filePath(name)).size();
    }
    return Sorted(sizes);
}

}  // namespace

class TIconTest : public QObject {
    Q_OBJECT

private slots:
    void everySizeIsBuiltIn_data();
    void everySizeIsBuiltIn();
    void theWindowShowsIt();
};

void TIconTest::everySizeIsBuiltIn_data() {
    QTest::addColumn<int>("size");
    const QList<QSize> sizes = SourceSizes();
    QVERIFY(sizes.size() >= 2);
    for (const QSize size : sizes) {
        QCOMPARE(size.width(), size.height());
        QTest::addRow("%d px", size.width()) << size.width();
    }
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

// As the program starts: its start-up puts the icon on the window, and names
// the desktop entry that the package installs.
void TIconTest::theWindowShowsIt() {
    TScratchFolder folder;
    QVERIFY(folder.IsValid());
    WriteFile(QStringLiteral("goods.txt"), GoodsFileOf({{"Чай", "Индия", 5}}));
    QVERIFY(QGuiApplication::windowIcon().isNull());
    IdentifyToTheDesktop();
    TWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(Sorted(window.windowIcon().availableSizes()), SourceSizes());
    QCOMPARE(Sorted(window.windowHandle()->icon().availableSizes()), SourceSizes());
    const QString entry =
        QStringLiteral(ZAK_UI_FOLDER "/") + QGuiApplication::desktopFileName() + QStringLiteral(".desktop");
    QVERIFY2(QFile::exists(entry), qPrintable(entry));
}

QTEST_MAIN(TIconTest)
#include "tst_icon.moc"
