// The good editor's quantity field: its value read from free text, the
// limits applied when it is set and when the focus leaves it, the keys it
// takes, and its arrows.
#include <QClipboard>
#include <QLineEdit>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include "SpinEdit.h"

namespace {

// Exists to reach initStyleOption, which is protected in Qt's spin box classes.
class TProbedSpinEdit : public TSpinEdit {
public:
    using TSpinEdit::TSpinEdit;

    // Asks the current style where it draws the given arrow and returns the middle in the widget's
    // own coordinates, as mouseClick expects. The answer depends on the widget's size, so call it
    // after the window is laid out and shown.
    QPoint ArrowCentre(QStyle::SubControl arrow) const {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, this).center();
    }
};

// A window with the field, ranged as in the good editor, and a second
// field to move the focus to.
struct TSpinWindow {
    // Owns both fields as their parent, so it has to stay the first member.
    QWidget Window;
    TProbedSpinEdit* Spin = new TProbedSpinEdit(&Window);
    QLineEdit* Other = new QLineEdit(&Window);

    TSpinWindow() {
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(Spin);
        layout->addWidget(Other);
        // Both ends belong to the range. The expected texts of the focus, stepping and arrow tests
        // rest on these two numbers.
        Spin->SetRange(0, 1000000);
        Window.show();
        Window.activateWindow();
        Spin->setFocus();
    }
};

}  // namespace

// Most tests come as a pair, a _data slot with the rows and a slot run once per row with a new
// field. The type of each column must be exactly the one streamed and fetched, hence the explicit
// int and qint64 conversions in the rows.
class TestSpinEdit : public QObject {
    Q_OBJECT

private slots:
    void valueReadFromTheText_data();
    void valueReadFromTheText();
    void settingTheValueLimitsIt_data();
    void settingTheValueLimitsIt();
    void leavingTheFieldLimitsANumber_data();
    void leavingTheFieldLimitsANumber();
    void typing_data();
    void typing();
    void pastingIsNotFiltered();
    void stepping_data();
    void stepping();
    void arrowButtons();
};

// Reading converts the text as a whole to a 32-bit number and gives 0 when that fails. The range
// plays no part here, so -5 and 2000000 come back unchanged although the field is ranged 0 to
// 1000000.
void TestSpinEdit::valueReadFromTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("number") << "120" << 120;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("plus sign") << "+15" << 15;
    QTest::newRow("negative, not limited") << "-5" << -5;
    QTest::newRow("above the range, not limited") << "2000000" << 2000000;
    QTest::newRow("largest 32-bit value") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int and the minus sign is not
    // part of the literal.
    QTest::newRow("smallest 32-bit value") << "-2147483648" << int(-2147483647 - 1);
    // One past the largest value: the result is 0, neither wrapped to a negative number nor cut to
    // the maximum. The next row does not fit 64 bits either.
    QTest::newRow("beyond 32 bits") << "2147483648" << 0;
    QTest::newRow("far beyond 32 bits") << "99999999999999999999" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("plus alone") << "+" << 0;
    QTest::newRow("minus alone") << "-" << 0;
    QTest::newRow("two signs") << "+-1" << 0;
    QTest::newRow("decimal point") << "1.5" << 0;
    QTest::newRow("decimal comma") << "1,5" << 0;
    QTest::newRow("letters") << "abc" << 0;
    // A number at the start is not enough: the result is 0, not 12.
    QTest::newRow("digits then letters") << "12abc" << 0;
}

void TestSpinEdit::valueReadFromTheText() {
    QFETCH(QString, text);
    QFETCH(int, value);
    TProbedSpinEdit spin;
    spin.SetRange(0, 1000000);
    spin.SetText(text);
    QCOMPARE(spin.Value(), value);
    // Reading the value must leave the text as it was, so "007" stays "007" after being read as 7.
    QCOMPARE(spin.Text(), text);
}

// Setting a value, unlike setting a text, applies the range at once: 1000001 becomes "1000000" and
// -1 becomes "0".
void TestSpinEdit::settingTheValueLimitsIt_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("in range") << qint64{42} << "42";
    QTest::newRow("minimum") << qint64{0} << "0";
    QTest::newRow("maximum") << qint64{1000000} << "1000000";
    QTest::newRow("above") << qint64{1000001} << "1000000";
    QTest::newRow("far above") << qint64{2147483647} << "1000000";
    QTest::newRow("below") << qint64{-1} << "0";
}

void TestSpinEdit::settingTheValueLimitsIt() {
    QFETCH(qint64, value);
    QFETCH(QString, text);
    TProbedSpinEdit spin;
    // A new field shows "0" before any range or value is set.
    QCOMPARE(spin.Text(), QStringLiteral("0"));
    spin.SetRange(0, 1000000);
    spin.SetValue(value);
    QCOMPARE(spin.Text(), text);
}

// Leaving the field rewrites the text if it converts to a number outside the range, and otherwise
// keeps it character for character.
void TestSpinEdit::leavingTheFieldLimitsANumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::newRow("above the range") << "1000001"
                                     << "1000000";
    QTest::newRow("far above the range") << "2147483647"
                                         << "1000000";
    QTest::newRow("negative") << "-3"
                              << "0";
    // Reads as 5, which is in range, so it is not rewritten as "5".
    QTest::newRow("in range, kept as typed") << "+05"
                                             << "+05";
    // Value gives 0 for this text and for "1.5" and the empty one, so the limiting has to tell a
    // failed conversion from a real 0; otherwise these texts would be replaced.
    QTest::newRow("beyond 32 bits, unchanged") << "99999999999"
                                               << "99999999999";
    QTest::newRow("not a number, unchanged") << "1.5"
                                             << "1.5";
    QTest::newRow("empty, unchanged") << ""
                                      << "";
}

void TestSpinEdit::leavingTheFieldLimitsANumber() {
    QFETCH(QString, text);
    QFETCH(QString, after);
    TSpinWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.Window));
    w.Spin->SetText(text);
    // Tab moves the focus to Other, and the limits are applied on the way out. The check on the
    // focus below shows that the field was really left.
    QTest::keyClick(w.Spin, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.Other);
    QCOMPARE(w.Spin->Text(), after);
}

void TestSpinEdit::typing_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << "0123456789"
                            << "0123456789";
    // Keys are judged one at a time, not by the text they add up to: "+-" is accepted although it
    // reads as 0.
    QTest::newRow("signs") << "+-"
                           << "+-";
    // The separator is taken from the default locale, so the row holds wherever it is a point or a
    // comma. It can be typed even though the value then reads as 0.
    QTest::newRow("decimal separator") << QString(QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("5"))
                                       << QString(QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("5"));
    QTest::newRow("letters refused") << "1a2Z"
                                     << "12";
    QTest::newRow("Cyrillic refused") << "1ж"
                                      << "1";
    QTest::newRow("space and punctuation refused") << "1 2*3/"
                                                   << "123";
}

void TestSpinEdit::typing() {
    QFETCH(QString, keys);
    QFETCH(QString, text);
    TSpinWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.Window));
    // Removes the initial "0", which would otherwise end up in the typed text.
    w.Spin->SetText(QString());
    for (const QChar c : keys)
        QTest::sendKeyEvent(QTest::Click, w.Spin, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
    QCOMPARE(w.Spin->Text(), text);

    // Enter is refused too and leaves the text alone.
    QTest::keyClick(w.Spin, Qt::Key_Return);
    // The keypad's Enter has a key code of its own, so it is checked beside Return.
    QTest::keyClick(w.Spin, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(w.Spin->Text(), text);

    // Control keys work.
    QTest::keyClick(w.Spin, Qt::Key_End);
    QTest::keyClick(w.Spin, Qt::Key_Backspace);
    // End puts the cursor last, so Backspace takes the last character: "123" becomes "12". chopped
    // needs at least one character, so a new row must leave some text after its refused keys.
    QCOMPARE(w.Spin->Text(), text.chopped(1));
}

void TestSpinEdit::pastingIsNotFiltered() {
    TSpinWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.Window));
    QApplication::clipboard()->setText(QStringLiteral("12 штук"));
    // Selects the initial "0" so that the paste replaces it. Both shortcuts use letter keys, which
    // the field refuses when typed plainly.
    QTest::keyClick(w.Spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.Spin, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.Spin->Text(), QStringLiteral("12 штук"));
    // The pasted text stays whole, but since it is not a number throughout, it reads as 0 and not
    // 12.
    QCOMPARE(w.Spin->Value(), 0);
}

// A step reads the value, moves it by one and limits the result. From 5000000 one up lands on
// 1000000, and from -5 the sum -4 becomes 0.
void TestSpinEdit::stepping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");
    QTest::newRow("up") << "5" << int(Qt::Key_Up) << "6";
    QTest::newRow("down") << "5" << int(Qt::Key_Down) << "4";
    QTest::newRow("up at the maximum") << "1000000" << int(Qt::Key_Up) << "1000000";
    QTest::newRow("down at the minimum") << "0" << int(Qt::Key_Down) << "0";
    QTest::newRow("up from above the range") << "5000000" << int(Qt::Key_Up) << "1000000";
    QTest::newRow("up from below the range") << "-5" << int(Qt::Key_Up) << "0";
    // Adding one here exceeds 32 bits, so the step must not be computed in a plain int; a wrapped
    // sum would be negative and end up as "0".
    QTest::newRow("up from the largest 32-bit value") << "2147483647" << int(Qt::Key_Up) << "1000000";
    // The text reads as 0 and the step makes it 1.
    QTest::newRow("up from text that does not convert") << "abc" << int(Qt::Key_Up) << "1";
    // Qt's spin boxes step by ten on Page Up and Page Down; this field must ignore both.
    QTest::newRow("page up does not step") << "5" << int(Qt::Key_PageUp) << "5";
    QTest::newRow("page down does not step") << "5" << int(Qt::Key_PageDown) << "5";
}

void TestSpinEdit::stepping() {
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, after);
    TSpinWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.Window));
    w.Spin->SetText(text);
    QTest::keyClick(w.Spin, static_cast<Qt::Key>(key));
    QCOMPARE(w.Spin->Text(), after);
}

void TestSpinEdit::arrowButtons() {
    TSpinWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.Window));
    w.Spin->SetValue(999999);
    // The first click goes from 999999 to the maximum, the second must stay there instead of
    // wrapping round to 0.
    QTest::mouseClick(w.Spin, Qt::LeftButton, Qt::NoModifier, w.Spin->ArrowCentre(QStyle::SC_SpinBoxUp));
    QCOMPARE(w.Spin->Text(), QStringLiteral("1000000"));
    QTest::mouseClick(w.Spin, Qt::LeftButton, Qt::NoModifier, w.Spin->ArrowCentre(QStyle::SC_SpinBoxUp));
    QCOMPARE(w.Spin->Text(), QStringLiteral("1000000"));
    // Starts one above the minimum for the same check downwards: 1, 0, and 0 again.
    w.Spin->SetValue(1);
    QTest::mouseClick(w.Spin, Qt::LeftButton, Qt::NoModifier, w.Spin->ArrowCentre(QStyle::SC_SpinBoxDown));
    QCOMPARE(w.Spin->Text(), QStringLiteral("0"));
    QTest::mouseClick(w.Spin, Qt::LeftButton, Qt::NoModifier, w.Spin->ArrowCentre(QStyle::SC_SpinBoxDown));
    QCOMPARE(w.Spin->Text(), QStringLiteral("0"));
}

// The QApplication created here is needed for the clipboard and the focus checks as well as for
// the widgets.
QTEST_MAIN(TestSpinEdit)
#include "tst_goodeditor_spinedit.moc"
