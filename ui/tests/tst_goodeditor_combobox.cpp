// The good editor's combo box: which entry is selected, auto-completion
// while typing, and Backspace.
#include <memory>

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "ComboBox.h"
#include "DialogScript.h"

namespace {

// A window with the combo box and a second field to move the focus to.
struct TComboWindow {
    // Declared first, because Combo and Other are built with it as their parent. It is held by
    // value and its destructor deletes both children, so the raw pointers need no cleanup and must
    // not outlive the struct.
    QWidget Window;
    TComboBox* Combo = new TComboBox(&Window);
    QLineEdit* Other = new QLineEdit(&Window);

    // The focus request only takes full effect once the window system has activated the window,
    // which happens later. Tests that depend on real focus therefore call qWaitForWindowActive
    // before they send keys.
    explicit TComboWindow(const QStringList& entries) {
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(Combo);
        layout->addWidget(Other);
        for (const QString& entry : entries) Combo->AddItem(entry);
        Window.show();
        Window.activateWindow();
        Combo->setFocus();
    }
};

// The order matters, since the tests compare against fixed indices 0 to 4. Four entries share the
// first letter, so a single "г" is ambiguous and list order has to decide. The odd casing of the
// last one shows whose letter case survives a completion.
const QStringList kEntries = {QStringLiteral("Германия"), QStringLiteral("Гана"), QStringLiteral("Бразилия"),
                              QStringLiteral("Грузия"), QStringLiteral("гВИНЕЯ")};

// Types the keys into the combo box: "\b" stands for Backspace, "\x7f" for
// Delete, every other character is typed.
void Keys(TComboBox* combo, const QString& keys) {
    // The two control characters are tested first, or they would be typed as text. Other
    // characters go through sendKeyEvent with an explicit QString, because QTest::keyClicks
    // narrows text to Latin-1 and would lose Cyrillic. The key code comes from the upper-case
    // letter, while the text keeps the case given: "г" is sent with the code of "Г" but inserts
    // "г".
    for (const QChar c : keys) {
        if (c == u'\b')
            QTest::keyClick(combo, Qt::Key_Backspace);
        else if (c == u'\x7f')
            QTest::keyClick(combo, Qt::Key_Delete);
        else
            QTest::sendKeyEvent(QTest::Click, combo, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
}

}  // namespace

// Qt Test runs each private slot as a test, apart from the _data one, which feeds rows to the slot
// of the same base name. Each test builds its own TComboWindow, so no selection or text carries
// over between them.
class TestComboBox : public QObject {
    Q_OBJECT

private slots:
    void addingEntriesSelectsNone();
    void typing_data();
    void typing();
    void typingReplacesOnlyTheHighlightedPart();
    void choosingFromTheList();
    void upAndDownChooseEntries();
    void textSetByCodeSelectsNoEntry();
    void leavingTheFieldSelectsNothing();
    void otherEditsClearTheSelection();
    void itemIndexFromCode();
};

void TestComboBox::addingEntriesSelectsNone() {
    TComboWindow w(kEntries);
    QCOMPARE(w.Combo->count(), kEntries.size());
    QCOMPARE(w.Combo->currentText(), QString());
    QCOMPARE(w.Combo->ItemIndex(), -1);
    // An editable QComboBox comes with a QCompleter, which would compete with the box's own
    // completion.
    QCOMPARE(w.Combo->completer(), nullptr);
    // With another insert policy, Return could add the typed text to the list and shift the
    // indices.
    QCOMPARE(w.Combo->insertPolicy(), QComboBox::NoInsert);
}

// Each row gives the keys, then the whole resulting text, its highlighted tail and the selected
// index. The typed part keeps its own letter case and the tail is copied from the entry.
void TestComboBox::typing_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("highlighted");
    QTest::addColumn<int>("itemIndex");

    QTest::newRow("first entry with the letter") << "г"
                                                 << "германия"
                                                 << "ермания" << 0;
    QTest::newRow("upper case typed") << "ГЕР"
                                      << "ГЕРмания"
                                      << "мания" << 0;
    // After "г" the text is "германия" with "ермания" highlighted. The "р" replaces that tail, and
    // the lookup of "гр" moves from entry 0 to entry 3.
    QTest::newRow("second letter moves on") << "гр"
                                            << "грузия"
                                            << "узия" << 3;
    // Three typed letters plus the last three of "гВИНЕЯ" give "гвиНЕЯ": matching ignores case,
    // but neither part is recased.
    QTest::newRow("entry in another case") << "гви"
                                           << "гвиНЕЯ"
                                           << "НЕЯ" << 4;
    QTest::newRow("another entry with the prefix") << "га"
                                                   << "гана"
                                                   << "на" << 1;
    // An empty highlight does not mean that nothing is selected: here no tail is left to add, yet
    // entry 2 is chosen.
    QTest::newRow("whole entry typed") << "бразилия"
                                       << "бразилия"
                                       << "" << 2;
    QTest::newRow("no entry begins so") << "х"
                                        << "х"
                                        << "" << -1;
    QTest::newRow("no entry goes on so") << "гх"
                                         << "гх"
                                         << "" << -1;
    QTest::newRow("longer than any entry") << "ганаа"
                                           << "ганаа"
                                           << "" << -1;
    QTest::newRow("Latin letter") << "g"
                                  << "g"
                                  << "" << -1;
    // Deleting must not complete again, even though "г" still begins an entry. Otherwise the tail
    // would return at once and Backspace could never shorten the text.
    QTest::newRow("Backspace deletes the highlighted part") << "г\b"
                                                            << "г"
                                                            << "" << -1;
    QTest::newRow("Backspace again deletes a character") << "гр\b\b"
                                                         << "г"
                                                         << "" << -1;
    QTest::newRow("Backspace after a whole entry") << "гана\b"
                                                   << "ган"
                                                   << "" << -1;
    QTest::newRow("typing after Backspace completes again") << "г\bа"
                                                            << "гана"
                                                            << "на" << 1;
    // Backspace has cleared the selection of entry 3, so the lookup of "гру" must select it anew.
    QTest::newRow("the same prefix again after Backspace") << "гр\bу"
                                                           << "грузия"
                                                           << "зия" << 3;
    QTest::newRow("Backspace on an empty text") << "\b"
                                                << ""
                                                << "" << -1;
}

void TestComboBox::typing() {
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, highlighted);
    QFETCH(int, itemIndex);

    TComboWindow w(kEntries);
    QVERIFY(QTest::qWaitForWindowActive(&w.Window));
    Keys(w.Combo, keys);
    QCOMPARE(w.Combo->currentText(), text);
    QCOMPARE(w.Combo->lineEdit()->selectedText(), highlighted);
    QCOMPARE(w.Combo->ItemIndex(), itemIndex);
    // Without a highlight selectionStart() is -1, so the position is checked only when a tail is
    // expected. For "гр" it is 6 - 4 = 2, right after the typed letters.
    if (!highlighted.isEmpty())
        QCOMPARE(w.Combo->lineEdit()->selectionStart(), static_cast<int>(text.size() - highlighted.size()));
}

// With part of the text highlighted by hand, the text before it and the
// typed character are looked up.
void TestComboBox::typingReplacesOnlyTheHighlightedPart() {
    TComboWindow w(kEntries);
    QVERIFY(QTest::qWaitForWindowActive(&w.Window));
    w.Combo->SetText(QStringLiteral("Гвинея"));
    // Highlights "винея" and leaves "Г" in front, so typing "р" looks up "Гр" and finds entry 3.
    w.Combo->lineEdit()->setSelection(1, 5);
    Keys(w.Combo, QStringLiteral("р"));
    QCOMPARE(w.Combo->currentText(), QStringLiteral("Грузия"));
    QCOMPARE(w.Combo->lineEdit()->selectedText(), QStringLiteral("узия"));
    QCOMPARE(w.Combo->ItemIndex(), 3);
}

void TestComboBox::choosingFromTheList() {
    TComboWindow w(kEntries);
    QVERIFY(QTest::qWaitForWindowActive(&w.Window));
    Keys(w.Combo, QStringLiteral("х"));
    ChooseFromList(w.Combo, 2);
    QCOMPARE(w.Combo->ItemIndex(), 2);
    QCOMPARE(w.Combo->currentText(), QStringLiteral("Бразилия"));
    // The same entry again, after the selection was lost.
    Keys(w.Combo, QStringLiteral("\b"));
    QCOMPARE(w.Combo->ItemIndex(), -1);
    // QComboBox emits currentIndexChanged only when the index differs, so picking the same row
    // twice is the case where the text and index could fail to be restored.
    ChooseFromList(w.Combo, 2);
    QCOMPARE(w.Combo->ItemIndex(), 2);
    QCOMPARE(w.Combo->currentText(), QStringLiteral("Бразилия"));
}

void TestComboBox::upAndDownChooseEntries() {
    TComboWindow w(kEntries);
    QVERIFY(QTest::qWaitForWindowActive(&w.Window));
    // Nothing is selected at first, so Down goes from -1 to entry 0.
    QTest::keyClick(w.Combo, Qt::Key_Down);
    QCOMPARE(w.Combo->ItemIndex(), 0);
    QCOMPARE(w.Combo->currentText(), QStringLiteral("Германия"));
    QTest::keyClick(w.Combo, Qt::Key_Down);
    QCOMPARE(w.Combo->ItemIndex(), 1);
    QCOMPARE(w.Combo->currentText(), QStringLiteral("Гана"));
    QTest::keyClick(w.Combo, Qt::Key_Up);
    QCOMPARE(w.Combo->ItemIndex(), 0);
}

void TestComboBox::textSetByCodeSelectsNoEntry() {
    TComboWindow w(kEntries);
    // Selects entry 0 first, so that SetText has a selection to clear. The new text equals entry 2
    // exactly, and still the index must become -1.
    Keys(w.Combo, QStringLiteral("г"));
    QCOMPARE(w.Combo->ItemIndex(), 0);
    w.Combo->SetText(QStringLiteral("Бразилия"));
    QCOMPARE(w.Combo->currentText(), QStringLiteral("Бразилия"));
    QCOMPARE(w.Combo->ItemIndex(), -1);
    // Adding an entry keeps the text and selects nothing.
    w.Combo->AddItem(QStringLiteral("Индия"));
    QCOMPARE(w.Combo->currentText(), QStringLiteral("Бразилия"));
    QCOMPARE(w.Combo->ItemIndex(), -1);
}

// Qt's own combo box selects the entry that equals the text when editing
// finishes; this one must not.
void TestComboBox::leavingTheFieldSelectsNothing() {
    TComboWindow w(kEntries);
    QVERIFY(QTest::qWaitForWindowActive(&w.Window));
    w.Combo->SetText(QStringLiteral("Гана"));
    QTest::keyClick(w.Combo, Qt::Key_Tab);
    // Proves that the focus really moved; otherwise editing would not have finished and the checks
    // below would show nothing.
    QCOMPARE(QApplication::focusWidget(), w.Other);
    QCOMPARE(w.Combo->ItemIndex(), -1);
    QCOMPARE(w.Combo->currentText(), QStringLiteral("Гана"));
    w.Combo->setFocus();
    // Return is the other way to finish editing, besides losing the focus.
    QTest::keyClick(w.Combo, Qt::Key_Return);
    QCOMPARE(w.Combo->ItemIndex(), -1);

    // An entry's text in another letter case stays as it is.
    w.Combo->SetText(QStringLiteral("гана"));
    QTest::keyClick(w.Combo, Qt::Key_Tab);
    QCOMPARE(w.Combo->ItemIndex(), -1);
    QCOMPARE(w.Combo->currentText(), QStringLiteral("гана"));

    // A choice stays chosen.
    w.Combo->setFocus();
    ChooseFromList(w.Combo, 3);
    QTest::keyClick(w.Combo, Qt::Key_Tab);
    QCOMPARE(w.Combo->ItemIndex(), 3);
    QCOMPARE(w.Combo->currentText(), QStringLiteral("Грузия"));
}

// Other changes of the text by hand leave no entry selected, so that a
// selected entry always means a text that the auto-completion or the
// list produced.
void TestComboBox::otherEditsClearTheSelection() {
    TComboWindow w(kEntries);
    QVERIFY(QTest::qWaitForWindowActive(&w.Window));
    ChooseFromList(w.Combo, 1);
    QCOMPARE(w.Combo->ItemIndex(), 1);
    // Home drops any highlight and puts the cursor at the start, so Delete removes just the "Г".
    QTest::keyClick(w.Combo, Qt::Key_Home);
    Keys(w.Combo, QStringLiteral("\x7f"));
    QCOMPARE(w.Combo->currentText(), QStringLiteral("ана"));
    QCOMPARE(w.Combo->ItemIndex(), -1);

    ChooseFromList(w.Combo, 1);
    // End puts the cursor behind the text, so "ы" is appended instead of replacing a highlighted
    // part.
    QTest::keyClick(w.Combo, Qt::Key_End);
    Keys(w.Combo, QStringLiteral("ы"));
    QCOMPARE(w.Combo->currentText(), QStringLiteral("Ганаы"));
    QCOMPARE(w.Combo->ItemIndex(), -1);
}

void TestComboBox::itemIndexFromCode() {
    TComboWindow w(kEntries);
    w.Combo->SetItemIndex(3);
    QCOMPARE(w.Combo->ItemIndex(), 3);
    QCOMPARE(w.Combo->currentText(), QStringLiteral("Грузия"));
    w.Combo->SetItemIndex(-1);
    QCOMPARE(w.Combo->ItemIndex(), -1);
    QCOMPARE(w.Combo->currentText(), QString());
    // Valid indices are 0 to 4 here; one past the end selects nothing.
    w.Combo->SetItemIndex(99);
    QCOMPARE(w.Combo->ItemIndex(), -1);
}

// Supplies main() with the QApplication that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestComboBox)
#include "tst_goodeditor_combobox.moc"
