// The window on a register of a million goods and 200 countries, driven
// through its real buttons and dialogs by a long run of commands: goods
// added, edited, deleted and sorted, countries added, renamed and deleted.
// The same commands go to a collection alone. At the end goods.txt holds
// exactly what that collection saves, the country list is the one the
// commands left, and the process's resident memory after the last command
// is within 10 % of what it was after the first: a run of commands does
// not pile memory up.
//
// The size of the run: ZAK_LOAD_GOODS goods and ZAK_LOAD_COMMANDS commands,
// by default 1,000,000 and 300, and 20,000 goods in a sanitizer build,
// where every step costs many times more.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "ComboBox.h"
#include "CountryEditor.h"
#include "Cp1251.h"
#include "Cp1251Text.h"
#include "DialogInput.h"
#include "DialogScript.h"
#include "FolderFiles.h"
#include "GoodEditor.h"
#include "Goods.h"
#include "GridInput.h"
#include "ListBox.h"
#include "Main.h"
#include "ModalBoxes.h"
#include "SpinEdit.h"
#include "StringGrid.h"
#include "TextFile.h"
#include "WindowTexts.h"
#include "support/ScratchFolder.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultGoods = 20'000;
#else
constexpr int kDefaultGoods = 1'000'000;
#endif
constexpr int kDefaultCommands = 300;
constexpr int kCountries = 200;

int SizeFromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Every country name has 10 characters, so none is the beginning of
// another and typing one in full makes auto-completion choose exactly it.
QString StartCountry(int number) { return QStringLiteral("Страна %1").arg(number, 3, 10, QLatin1Char('0')); }
QString AddedCountry(int number) { return QStringLiteral("Земля %1").arg(number, 4, 10, QLatin1Char('0')); }
QString RenamedCountry(int number) { return QStringLiteral("Край %1").arg(number, 5, 10, QLatin1Char('0')); }

std::string Bytes(const QString& text) { return cp1251::FromUtf8(text.toStdString()); }

// The goods file of the register the run starts with; fills the countries
// in the order in which they first appear.
std::string MakeGoodsFile(int goods, std::mt19937& random, std::vector<QString>& countries) {
    std::vector<bool> seen(kCountries + 1, false);
    std::string file;
    file.reserve(static_cast<std::size_t>(goods) * 36);
    for (int i = 1; i <= goods; ++i) {
        const int country = static_cast<int>(random() % kCountries) + 1;
        if (!seen[static_cast<std::size_t>(country)]) {
            seen[static_cast<std::size_t>(country)] = true;
            countries.push_back(StartCountry(country));
        }
        file += Bytes(QStringLiteral("Товар %1").arg(i));
        file += "\r\n";
        file += Bytes(StartCountry(country));
        file += "\r\n";
        file += std::to_string(random() % 1'000'001);
        file += "\r\n";
    }
    return file;
}

struct TMemory {
    std::int64_t Resident = 0;  // VmRSS as it is
    std::int64_t Held = 0;      // VmRSS once the allocator has returned its free pages
};

std::int64_t ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
    }
    return -1;
}

// A sort or a refill of a million rows frees tens of megabytes of
// temporary storage that the allocator may keep for later, so the plain
// figure swings by more than a tenth between two commands; what the
// register itself holds is the figure after malloc_trim.
TMemory MeasureMemory() {
    TMemory memory;
    memory.Resident = ResidentKiB();
    ::malloc_trim(0);
    memory.Held = ResidentKiB();
    return memory;
}

void ClickItem(TListBox& list, int index) {
    QListWidgetItem* item = list.item(index);
    list.scrollToItem(item);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
}

// The user at the dialogs: the script armed for the next dialog fills it in
// and presses "Сохранить"; a dialog that is still open when the timer comes
// back to it (its input was refused) is closed and counted.
class TDialogAnswers {
public:
    explicit TDialogAnswers(TModalBoxes& boxes) {
        boxes.OnOtherModal = [this](QWidget* modal) {
            if (FBusy) return true;
            FBusy = true;
            if (FScript) {
                auto script = std::move(FScript);
                FScript = nullptr;
                script(modal);
                ++FAnswered;
            } else {
                ++FLeftOpen;
                static_cast<QDialog*>(modal)->done(-1);
            }
            FBusy = false;
            return true;
        };
    }

    void Arm(std::function<void(QWidget*)> script) { FScript = std::move(script); }
    int Answered() const { return FAnswered; }
    int LeftOpen() const { return FLeftOpen; }

private:
    std::function<void(QWidget*)> FScript;
    int FAnswered = 0;
    int FLeftOpen = 0;
    bool FBusy = false;
};

void FillGood(QWidget* modal, const QString& name, const QString& country, const QString& quantity) {
    auto* dialog = qobject_cast<TGoodEditDialog*>(modal);
    if (dialog == nullptr) return static_cast<QDialog*>(modal)->done(-1);
    Retype(dialog->Edit1, name);
    Retype(dialog->ComboBox1, country);
    Retype(dialog->SpinEdit1, quantity);
    Click(dialog->BtnSave);
}

void FillCountry(QWidget* modal, const QString& name) {
    auto* dialog = qobject_cast<TEditCountryDialog*>(modal);
    if (dialog == nullptr) return static_cast<QDialog*>(modal)->done(-1);
    Retype(dialog->Edit1, name);
    Click(dialog->BtnSave);
}

TGood GoodOf(const QString& name, const QString& country, std::int32_t quantity) {
    TGood good;
    good.SetName(Bytes(name));
    good.SetCountry(Bytes(country));
    good.SetQuantity(quantity);
    return good;
}

enum TCommand { AddGood, EditGood, DeleteGood, SortGoods, AddCountry, RenameCountry, DeleteCountry, CommandKinds };
const char* const kCommandNames[CommandKinds] = {"add good",    "edit good",      "delete good",   "sort",
                                                 "add country", "rename country", "delete country"};

// Adds and deletes balance, so the register keeps its size.
TCommand PickCommand(std::mt19937& random, std::size_t countries) {
    const auto roll = random() % 100;
    if (roll < 28) return AddGood;
    if (roll < 50) return EditGood;
    if (roll < 78) return DeleteGood;
    if (roll < 82) return SortGoods;
    if (roll < 88) return AddCountry;
    if (roll < 94) return RenameCountry;
    return countries > kCountries / 2 ? DeleteCountry : AddCountry;
}

// The window and the collection alone, side by side, with what the
// commands did to the country list.
struct TRun {
    TWindow& Window;
    TGoods& Alone;
    std::vector<QString>& Countries;
    TDialogAnswers& Answers;
    std::mt19937& Random;
    int Serial = 0;

    std::int32_t AnyRow() { return static_cast<std::int32_t>(Random() % static_cast<unsigned>(Alone.Count())) + 1; }
    int AnyCountry() { return static_cast<int>(Random() % Countries.size()); }

    // A name typed with blanks around it and its letters' case turned.
    QString TypedName() { return QStringLiteral("  нОВЫЙ тОВАР %1 ").arg(++Serial); }

    void Do(TCommand command) {
        switch (command) {
            case AddGood: return DoAddGood();
            case EditGood: return DoEditGood();
            case DeleteGood: return DoDeleteGood();
            case SortGoods: return DoSort();
            case AddCountry: return DoAddCountry();
            case RenameCountry: return DoRenameCountry();
            case DeleteCountry: return DoDeleteCountry();
            case CommandKinds: break;
        }
    }

    void DoAddGood() {
        const QString name = TypedName();
        const QString country = Countries[static_cast<std::size_t>(AnyCountry())];
        const auto quantity = static_cast<std::int32_t>(Random() % 1'000'001);
        Answers.Arm([=](QWidget* modal) { FillGood(modal, name, country, QString::number(quantity)); });
        QTest::mouseClick(Window.BtnGoodAdd, Qt::LeftButton);
        Alone.Add(GoodOf(name, country, quantity));
    }

    void DoEditGood() {
        const std::int32_t row = AnyRow();
        const QString name = TypedName();
        const QString country = Countries[static_cast<std::size_t>(AnyCountry())];
        const auto quantity = static_cast<std::int32_t>(Random() % 1'000'001);
        ClickRow(*Window.StringGrid1, row);
        QVERIFY(Window.BtnGoodEdit->isEnabled());
        Answers.Arm([=](QWidget* modal) { FillGood(modal, name, country, QString::number(quantity)); });
        QTest::mouseClick(Window.BtnGoodEdit, Qt::LeftButton);
        Alone.Put(row, GoodOf(name, country, quantity));
    }

    void DoDeleteGood() {
        const std::int32_t row = AnyRow();
        ClickRow(*Window.StringGrid1, row);
        QVERIFY(Window.BtnGoodDelete->isEnabled());
        QTest::mouseClick(Window.BtnGoodDelete, Qt::LeftButton);
        Alone.Delete(row);
    }

    void DoSort() {
        QTest::mouseClick(Window.BtnGoodSort, Qt::LeftButton);
        Alone.SortByCountry();
    }

    void DoAddCountry() {
        const QString country = AddedCountry(++Serial);
        Answers.Arm([=](QWidget* modal) {
            FillCountry(modal, QStringLiteral("  ") + country.toUpper() + QStringLiteral(" "));
        });
        QTest::mouseClick(Window.BtnCountryAdd, Qt::LeftButton);
        Countries.push_back(country);
    }

    void DoRenameCountry() {
        const int index = AnyCountry();
        const QString country = RenamedCountry(++Serial);
        ClickItem(*Window.ListBox1, index);
        QVERIFY(Window.BtnCountryEdit->isEnabled());
        Answers.Arm([=](QWidget* modal) { FillCountry(modal, country.toLower()); });
        QTest::mouseClick(Window.BtnCountryEdit, Qt::LeftButton);
        Countries[static_cast<std::size_t>(index)] = country;
    }

    void DoDeleteCountry() {
        const int index = AnyCountry();
        ClickItem(*Window.ListBox1, index);
        QVERIFY(Window.BtnCountryDelete->isEnabled());
        QTest::mouseClick(Window.BtnCountryDelete, Qt::LeftButton);
        Countries.erase(Countries.begin() + index);
    }
};

}  // namespace

class TLoadTest : public QObject {
    Q_OBJECT

private slots:
    void commandsOnALargeRegister();
};

void TLoadTest::commandsOnALargeRegister() {
    const int goods = SizeFromEnvironment("ZAK_LOAD_GOODS", kDefaultGoods);
    const int commands = SizeFromEnvironment("ZAK_LOAD_COMMANDS", kDefaultCommands);
    TScratchFolder folder;
    QVERIFY(folder.IsValid());
    std::mt19937 random(20240601);
    std::vector<QString> countries;
    {
        const std::string file = MakeGoodsFile(goods, random, countries);
        WriteFile(QStringLiteral("goods.txt"), QByteArray::fromStdString(file));
    }
    TGoods alone;
    TTextFile aloneFile;
    aloneFile.Assign("goods.txt");
    alone.LoadFromFile(aloneFile);
    QCOMPARE(alone.Count(), goods);

    TModalBoxes boxes;
    TDialogAnswers answers(boxes);
    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<TWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    qInfo("start-up with %d goods: %lld ms", goods, static_cast<long long>(clock.elapsed()));
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(window->Goods().Count(), goods);
    QCOMPARE(EntriesOf(*window->ListBox1), QStringList(countries.begin(), countries.end()));

    TRun run{*window, alone, countries, answers, random};
    TMemory afterFirst;
    std::int64_t spent[CommandKinds] = {};
    int done[CommandKinds] = {};
    int dialogs = 0;
    clock.restart();
    for (int i = 0; i < commands; ++i) {
        const TCommand command = PickCommand(random, countries.size());
        QElapsedTimer one;
        one.start();
        run.Do(command);
        if (QTest::currentTestFailed()) return;
        spent[command] += one.elapsed();
        ++done[command];
        if (command != DeleteGood && command != SortGoods && command != DeleteCountry) ++dialogs;
        QCOMPARE(boxes.Count(), 0);
        QCOMPARE(answers.Answered(), dialogs);
        QCOMPARE(window->Goods().Count(), alone.Count());
        if (i == 0) afterFirst = MeasureMemory();
    }
    const TMemory afterLast = MeasureMemory();
    qInfo("%d commands in %lld ms", commands, static_cast<long long>(clock.elapsed()));
    for (int kind = 0; kind < CommandKinds; ++kind) {
        if (done[kind] == 0) continue;
        qInfo("  %-14s %4d, %6lld ms each", kCommandNames[kind], done[kind],
              static_cast<long long>(spent[kind] / done[kind]));
    }
    qInfo("resident memory after the first command %lld KiB (%lld KiB held), after the last %lld KiB (%lld KiB held)",
          static_cast<long long>(afterFirst.Resident), static_cast<long long>(afterFirst.Held),
          static_cast<long long>(afterLast.Resident), static_cast<long long>(afterLast.Held));

    QCOMPARE(answers.LeftOpen(), 0);
    QCOMPARE(EntriesOf(*window->ListBox1), QStringList(countries.begin(), countries.end()));
    TTextFile aloneSaved;
    aloneSaved.Assign("alone.txt");
    alone.SaveToFile(aloneSaved);
    QVERIFY(ReadFile(QStringLiteral("goods.txt")) == ReadFile(QStringLiteral("alone.txt")));
    TStringGrid& grid = *window->StringGrid1;
    QCOMPARE(grid.RowCount(), alone.Count() + 2);
    QCOMPARE(grid.Row(), grid.RowCount() - 1);
    for (std::int32_t row = 1; row <= alone.Count(); row += 997) {
        QCOMPARE(grid.Cells(0, row), std::string(alone.Get(row).Name()));
        QCOMPARE(grid.Cells(1, row), std::string(alone.Get(row).Country()));
    }

    QVERIFY(afterFirst.Held > 0);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine on purpose; the
    // bound holds for the register, not for the sanitizer's own storage.
    qInfo("memory bound not checked under AddressSanitizer");
#else
    QVERIFY2(afterLast.Held * 10 <= afterFirst.Held * 11 && afterLast.Held * 10 >= afterFirst.Held * 9,
             qPrintable(QStringLiteral("resident memory %1 KiB after the first command, %2 KiB after the last")
                            .arg(afterFirst.Held)
                            .arg(afterLast.Held)));
#endif
}

QTEST_MAIN(TLoadTest)
#include "tst_load.moc"
