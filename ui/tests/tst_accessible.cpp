// What a screen reader hears: the grid, the country list and every input
// field of both dialogs are named by the caption beside them, and naming
// them changes nothing on screen.
#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ComboBox.h"
#include "CountryEditor.h"
#include "GoodEditor.h"
#include "ListBox.h"
#include "Main.h"
#include "ModalBoxes.h"
#include "ScratchFolder.h"
#include "SpinEdit.h"
#include "StringGrid.h"

namespace {

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// The label looks the same naming its field as naming nothing.
void CheckLooksUnnamed(QLabel* label) {
    QVERIFY2(!label->text().contains(QLatin1Char('&')), qPrintable(label->text()));
    const QImage named = label->grab().toImage();
    QWidget* const buddy = label->buddy();
    label->setBuddy(nullptr);
    const QImage unnamed = label->grab().toImage();
    label->setBuddy(buddy);
    QCOMPARE(named, unnamed);
}

void CheckNamedBy(QWidget* field, QLabel* label) {
    QVERIFY(label->buddy() == field);
    QCOMPARE(AccessibleName(field), label->text());
    CheckLooksUnnamed(label);
}

}  // namespace

class TAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void windowNamesGridAndList();
    void goodEditorNamesItsFields();
    void countryEditorNamesItsField();
};

void TAccessibleTest::windowNamesGridAndList() {
    TScratchFolder folder;
    TScratchFolder::Write(QStringLiteral("goods.txt"), GoodsFileOf({{"Чай", "Индия", 3}}));
    TWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CheckNamedBy(window.StringGrid1, window.Label1);
    CheckNamedBy(window.ListBox1, window.Label2);
    QCOMPARE(AccessibleName(window.StringGrid1), QString::fromUtf8("Товары"));
    QCOMPARE(AccessibleName(window.ListBox1), QString::fromUtf8("Страны"));
    // The buttons keep their captions as names.
    QCOMPARE(AccessibleName(window.BtnGoodAdd), QString::fromUtf8("Добавить"));
}

void TAccessibleTest::goodEditorNamesItsFields() {
    TGoodEditDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CheckNamedBy(dialog.Edit1, dialog.Label1);
    CheckNamedBy(dialog.ComboBox1, dialog.Label2);
    CheckNamedBy(dialog.SpinEdit1, dialog.Label3);
    QCOMPARE(AccessibleName(dialog.Edit1), QString::fromUtf8("Наименование"));
    QCOMPARE(AccessibleName(dialog.ComboBox1), QString::fromUtf8("Страна-импортёр"));
    QCOMPARE(AccessibleName(dialog.SpinEdit1), QString::fromUtf8("Количество единиц товара, шт."));
}

void TAccessibleTest::countryEditorNamesItsField() {
    TEditCountryDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CheckNamedBy(dialog.Edit1, dialog.Label1);
    QCOMPARE(AccessibleName(dialog.Edit1), QString::fromUtf8("Введите название страны"));
}

QTEST_MAIN(TAccessibleTest)
#include "tst_accessible.moc"
