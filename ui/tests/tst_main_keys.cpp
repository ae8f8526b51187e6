// Enter on a focused button of the main window presses it, exactly as
// Space does: each button is pressed with Space in one window and with
// Enter in another, each window on the same register, and what the two
// presses did (the dialog that opened, the goods file, the country list)
// must be the same, and not nothing.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include "FolderFiles.h"
#include "GridInput.h"
#include "ListBox.h"
#include "Main.h"
#include "ModalBoxes.h"
#include "StringGrid.h"
#include "support/ScratchFolder.h"

namespace {

struct TOutcome {
    QString Dialog;  // object name of the dialog that opened, if any
    QByteArray File;
    int Countries = 0;

    bool operator==(const TOutcome&) const = default;
};

// Qt Test looks for this name to print a failed comparison.
char* toString(const TOutcome& outcome) {  // NOLINT(readability-identifier-naming)
    return QTest::toString(QStringLiteral("dialog '%1', %2 bytes of goods, %3 countries")
                               .arg(outcome.Dialog)
                               .arg(outcome.File.size())
                               .arg(outcome.Countries));
}

// Not in country order, with or without the second good, so that a sort shows.
const QByteArray kGoods = GoodsFileOf({{"Рис", "Китай", 7}, {"Сахар", "Бразилия", 120}, {"Чай", "Индия", 0}});

// A window on the register with the second good current and the first
// country selected by the user; the button named gets the focus and, unless
// key is 0, the key, followed by as many repeats of it as a held key sends.
TOutcome Press(const QString& buttonName, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int repeats = 0) {
    TScratchFolder folder;
    WriteFile(QStringLiteral("goods.txt"), kGoods);
    TWindow window;
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) return {QStringLiteral("<window not active>"), {}, 0};
    ClickRow(*window.StringGrid1, 2);
    window.ListBox1->SetItemIndex(0);
    window.ListBox1Click();

    auto* button = window.findChild<QPushButton*>(buttonName);
    if (button == nullptr || !button->isEnabled()) return {QStringLiteral("<no such button>"), {}, 0};
    button->setFocus();
    TOutcome outcome;
    TModalBoxes boxes;
    boxes.OnOtherModal = [&outcome](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (dialog == nullptr) return false;
        outcome.Dialog = dialog->objectName();
        dialog->reject();
        return true;
    };
    if (key != 0) QTest::keyClick(button, static_cast<Qt::Key>(key), modifiers);
    for (int i = 0; i < repeats; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, key, modifiers, QString(), true);
        QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    }
    if (boxes.Count() != 0) outcome.Dialog = QStringLiteral("box: ") + boxes.At(0).Text;
    outcome.File = ReadFile(QStringLiteral("goods.txt"));
    outcome.Countries = window.ListBox1->Count();
    return outcome;
}

}  // namespace

class TMainKeysTest : public QObject {
    Q_OBJECT

private slots:
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void enterWithAModifierPressesNothing();
    void heldEnterPressesOnce();
};

void TMainKeysTest::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const char* const buttons[] = {"BtnGoodAdd",    "BtnGoodEdit",    "BtnGoodDelete",   "BtnGoodSort",
                                   "BtnCountryAdd", "BtnCountryEdit", "BtnCountryDelete"};
    for (const char* button : buttons) {
        QTest::addRow("%s, Return", button) << QString::fromLatin1(button) << int(Qt::Key_Return) << 0;
        QTest::addRow("%s, keypad Enter", button)
            << QString::fromLatin1(button) << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
}

void TMainKeysTest::enterPressesTheFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const TOutcome bySpace = Press(button, Qt::Key_Space);
    QVERIFY(bySpace != Press(button, 0));
    QCOMPARE(Press(button, key, Qt::KeyboardModifiers(modifiers)), bySpace);
}

void TMainKeysTest::enterWithAModifierPressesNothing() {
    const TOutcome untouched = Press(QStringLiteral("BtnGoodDelete"), 0);
    QCOMPARE(Press(QStringLiteral("BtnGoodDelete"), Qt::Key_Return, Qt::ControlModifier), untouched);
    QCOMPARE(Press(QStringLiteral("BtnGoodDelete"), Qt::Key_Return, Qt::AltModifier), untouched);
}

// The delete moves the focus on to the sort button, which the repeats must not press.
void TMainKeysTest::heldEnterPressesOnce() {
    const TOutcome once = Press(QStringLiteral("BtnGoodDelete"), Qt::Key_Return);
    QCOMPARE(Press(QStringLiteral("BtnGoodDelete"), Qt::Key_Return, Qt::NoModifier, 3), once);
}

QTEST_MAIN(TMainKeysTest)
#include "tst_main_keys.moc"
