// Qt's own texts in the window speak Russian, whatever the locale: the OK
// button of a message box and the context menu of the good editor's name
// field.
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

#include "ErrorDisplay.h"
#include "GoodEditor.h"
#include "QtTranslation.h"

namespace {

// The entries of the context menu that a right click on the widget opens,
// read off the menu on the screen, which Escape then closes.
QStringList ContextMenuOf(QWidget* widget) {
    const QPoint inside = widget->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, inside, widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return {};
    QStringList entries;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) entries << action->text();
    QTest::keyClick(menu, Qt::Key_Escape);
    return entries;
}

}  // namespace

class TestQtTranslation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void messageBox();
    void nameFieldContextMenu();
};

void TestQtTranslation::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    LoadQtTranslation(*QCoreApplication::instance());
}

// The platform's own OK, as Qt's Russian catalog words it (which keeps
// the Latin "OK"), answered with Return as a user does.
void TestQtTranslation::messageBox() {
    QTranslator catalog;
    QVERIFY(catalog.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QString okText;
    QTimer::singleShot(0, [&okText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        QCOMPARE(box->buttons().size(), 1);
        okText = box->buttons().front()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    ShowErrorBox(nullptr, QStringLiteral("Ошибка"), QStringLiteral("Файл не найден"));
    QCOMPARE(okText, catalog.translate("QPlatformTheme", "OK"));
}

void TestQtTranslation::nameFieldContextMenu() {
    TGoodEditDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.Edit1->setText(QStringLiteral("Чай"));
    QCOMPARE(ContextMenuOf(dialog.Edit1),
             (QStringList{QStringLiteral("&Отменить действие\tCtrl+Z"), QStringLiteral("&Повторить действие\tCtrl+Y"),
                          QStringLiteral("&Вырезать\tCtrl+X"), QStringLiteral("&Копировать\tCtrl+C"),
                          QStringLiteral("В&ставить\tCtrl+V"), QStringLiteral("Удалить"),
                          QStringLiteral("Выделить всё\tCtrl+A")}));
}

QTEST_MAIN(TestQtTranslation)
#include "tst_qttranslation.moc"
