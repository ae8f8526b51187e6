// Letter case in the country list: over every pair of code page 1251
// characters, exactly the upper- and lower-case forms of one letter
// compare equal.
#include <set>
#include <utility>

#include <QtTest>

#include "Cp1251Text.h"

namespace {

// The paired letters of code page 1251, by byte value, written out from
// the code page's chart: upper case, lower case.
std::set<std::pair<int, int>> LetterPairs() {
    std::set<std::pair<int, int>> pairs;
    for (int c = 'A'; c <= 'Z'; ++c) pairs.insert({c, c + 32});
    for (int c = 0xC0; c <= 0xDF; ++c) pairs.insert({c, c + 32});  // А-Я, а-я
    const std::pair<int, int> others[] = {
        {0xA8, 0xB8},  // Ё ё
        {0x80, 0x90},  // Ђ ђ
        {0x81, 0x83},  // Ѓ ѓ
        {0xAA, 0xBA},  // Є є
        {0xB2, 0xB3},  // І і
        {0xAF, 0xBF},  // Ї ї
        {0xA1, 0xA2},  // Ў ў
        {0xA3, 0xBC},  // Ј ј
        {0x8A, 0x9A},  // Љ љ
        {0x8C, 0x9C},  // Њ њ
        {0x8E, 0x9E},  // Ћ ћ
        {0x8D, 0x9D},  // Ќ ќ
        {0x8F, 0x9F},  // Џ џ
        {0xA5, 0xB4},  // Ґ ґ
        {0xBD, 0xBE},  // Ѕ ѕ
    };
    pairs.insert(std::begin(others), std::end(others));
    return pairs;
}

// The comparisons the country editor and the combo box's auto-completion make.
bool SameTextIgnoringCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
bool StartsWithIgnoringCase(const QString& text, const QString& prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

QString CharOf(int byte) { return ToQt(std::string(1, static_cast<char>(byte))); }

}  // namespace

class TestCaseFold : public QObject {
    Q_OBJECT

private slots:
    void exactlyTheLetterPairsCompareEqual();
    void wholeTexts_data();
    void wholeTexts();
    void prefixes();
};

void TestCaseFold::exactlyTheLetterPairsCompareEqual() {
    const auto pairs = LetterPairs();
    QCOMPARE(pairs.size(), std::size_t{26 + 32 + 15});
    int equalPairs = 0;
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const bool expected = a == b || pairs.count({a, b}) > 0 || pairs.count({b, a}) > 0;
            if (SameTextIgnoringCase(CharOf(a), CharOf(b)) != expected)
                QFAIL(qPrintable(QStringLiteral("bytes %1 and %2").arg(a).arg(b)));
            if (a != b && expected) ++equalPairs;
        }
    }
    QCOMPARE(equalPairs, 2 * (26 + 32 + 15));
}

void TestCaseFold::wholeTexts_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("Cyrillic") << "Германия"
                              << "гЕРМАНИЯ" << true;
    QTest::newRow("Ё") << "Ёмен"
                       << "ёМЕН" << true;
    QTest::newRow("Ukrainian letters") << "Їжак і ґанок"
                                       << "ЇЖАК І ҐАНОК" << true;
    QTest::newRow("Latin") << "Usa"
                           << "USA" << true;
    QTest::newRow("Е is not Ё") << "Емен"
                                << "Ёмен" << false;
    QTest::newRow("Latin a is not Cyrillic а") << "a"
                                               << "а" << false;
    QTest::newRow("prefix only") << "Гана"
                                 << "Ган" << false;
    QTest::newRow("no-break space is not a space") << "Новая\u00A0зеландия"
                                                   << "Новая зеландия" << false;
}

void TestCaseFold::wholeTexts() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(SameTextIgnoringCase(a, b), same);
    QCOMPARE(SameTextIgnoringCase(b, a), same);
}

void TestCaseFold::prefixes() {
    QVERIFY(StartsWithIgnoringCase(QStringLiteral("Германия"), QStringLiteral("гЕР")));
    QVERIFY(StartsWithIgnoringCase(QStringLiteral("Ёмен"), QStringLiteral("ё")));
    QVERIFY(StartsWithIgnoringCase(QStringLiteral("Гана"), QString()));
    QVERIFY(!StartsWithIgnoringCase(QStringLiteral("Гана"), QStringLiteral("Ганаа")));
    QVERIFY(!StartsWithIgnoringCase(QStringLiteral("Гана"), QStringLiteral("ана")));
}

QTEST_MAIN(TestCaseFold)
#include "tst_countryeditor_casefold.moc"
