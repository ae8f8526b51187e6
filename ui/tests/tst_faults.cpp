// The main window when the system fails it: a goods file that cannot be
// read or replaced, a folder in its place, no current folder, no free file
// descriptors, a link loop, a file-size limit. Each failure reaches the user
// with its message, at start-up in the "Ошибка" box and on a save in the
// application's default error box, and the window goes on: goods.txt keeps
// its bytes, nothing is left beside it, the collection holds the change,
// and once the failure is gone the next save writes every good (a file
// that was never read is first kept aside as goods.txt.bak).
//
// Permission bits do not stop root, so as root every test function runs
// again, data row by data row, as uid 65534 in a child process; limits on
// descriptors and file sizes are set in that child too.
#include <csignal>
#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include "ComboBox.h"
#include "CountryEditor.h"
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
#include "WindowState.h"
#include "WindowTexts.h"
#include "support/RunnableByAnyone.h"
#include "support/ScratchFolder.h"

namespace {

constexpr const char* kChildMark = "ZAK_FAULTS_CHILD";

const TGoodLines kSugar{"Сахар", "Бразилия", 120};
const TGoodLines kTea{"Чай", "Индия", 0};
const TGoodLines kCoffee{"Кофе", "Бразилия", 7};
const TGoodLines kRice{"Рис", "Индия", 5};        // what the good editor enters below
const TGoodLines kPeruCoffee{"Кофе", "Перу", 5};  // with a country added first
const QByteArray kThreeGoods = GoodsFileOf({kSugar, kTea, kCoffee});

// ---- the faults -------------------------------------------------------------

enum TFaultKind {
    ReadOnlyFile,
    NoAccessFile,
    WriteOnlyFile,
    FolderInPlace,
    ReadOnlyFolder,
    FolderRemoved,
    NoFreeDescriptors,
    LinkLoop,
    FileSizeLimit,
};

// One failure of the system around goods.txt in the current folder, put in
// place by Apply and taken away by Lift, in turns.
class TFault {
public:
    explicit TFault(TFaultKind kind) : FKind(kind) {}
    TFault(const TFault&) = delete;
    TFault& operator=(const TFault&) = delete;
    ~TFault() {
        if (FApplied) Lift();
    }

    void Apply() {
        FApplied = true;
        switch (FKind) {
            case ReadOnlyFile: ::chmod("goods.txt", 0444); break;
            case NoAccessFile: ::chmod("goods.txt", 0000); break;
            case WriteOnlyFile: ::chmod("goods.txt", 0200); break;
            case FolderInPlace:
                TakeFileAway();
                QDir().mkdir(QStringLiteral("goods.txt"));
                break;
            case ReadOnlyFolder: ::chmod(".", 0555); break;
            case FolderRemoved:
                FFolder = QDir::currentPath();
                QDir(FFolder).removeRecursively();
                break;
            case NoFreeDescriptors: UseUpDescriptors(); break;
            case LinkLoop:
                TakeFileAway();
                QVERIFY(::symlink("goods.txt", "goods.txt") == 0);
                break;
            case FileSizeLimit: LimitFileSize(); break;
        }
    }

    void Lift() {
        FApplied = false;
        switch (FKind) {
            case ReadOnlyFile:
            case NoAccessFile:
            case WriteOnlyFile: ::chmod("goods.txt", 0644); break;
            case FolderInPlace:
                QDir().rmdir(QStringLiteral("goods.txt"));
                PutFileBack();
                break;
            case ReadOnlyFolder: ::chmod(".", 0755); break;
            case FolderRemoved:
                // The folder is gone for good; the user goes on in a new
                // one under the same name, empty.
                QDir().mkpath(FFolder);
                QDir::setCurrent(FFolder);
                break;
            case NoFreeDescriptors: GiveDescriptorsBack(); break;
            case LinkLoop:
                QFile::remove(QStringLiteral("goods.txt"));
                PutFileBack();
                break;
            case FileSizeLimit: ::setrlimit(RLIMIT_FSIZE, &FSavedLimit); break;
        }
    }

    // Whether the current folder is still there to look into once the
    // fault is lifted, and while it is there (listing takes a descriptor).
    bool LeavesFolder() const { return FKind != FolderRemoved; }
    bool FolderListable() const { return LeavesFolder() && FKind != NoFreeDescriptors; }

private:
    void TakeFileAway() {
        FHadFile = QFileInfo(QStringLiteral("goods.txt")).isFile();
        FKept = ReadFile(QStringLiteral("goods.txt"));
        QFile::remove(QStringLiteral("goods.txt"));
    }

    void PutFileBack() {
        if (FHadFile) WriteFile(QStringLiteral("goods.txt"), FKept);
    }

    // Qt paints a large area in parts on its global thread pool, and a pool
    // thread that starts needs a descriptor for its event loop: without one
    // GLib ends the process. So that a paint never needs a new thread, all
    // the pool's threads are started beforehand and kept.
    static void StartQtPoolThreads() {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setExpiryTimeout(-1);
        const int threads = pool->maxThreadCount();
        QSemaphore running;
        QSemaphore release;
        QSemaphore done;
        for (int i = 0; i < threads; ++i) {
            pool->start([&] {
                running.release();
                release.acquire();
                done.release();
            });
        }
        running.acquire(threads);  // every task holds a thread of its own
        release.release(threads);
        done.acquire(threads);
    }

    // A process that holds all the descriptors its limit allows: the limit
    // is lowered first, so that filling it takes few.
    void UseUpDescriptors() {
        StartQtPoolThreads();
        ::getrlimit(RLIMIT_NOFILE, &FSavedLimit);
        rlimit low = FSavedLimit;
        if (low.rlim_cur == RLIM_INFINITY || low.rlim_cur > 256) low.rlim_cur = 256;
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            FFillers.push_back(fd);
        }
    }

    void GiveDescriptorsBack() {
        for (const int fd : FFillers) ::close(fd);
        FFillers.clear();
        ::setrlimit(RLIMIT_NOFILE, &FSavedLimit);
    }

    // Files may grow to 8 bytes; a longer write fails (EFBIG) instead of
    // raising SIGXFSZ, which would end the process.
    void LimitFileSize() {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FSavedLimit);
        rlimit low = FSavedLimit;
        low.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &low);
    }

    TFaultKind FKind;
    bool FApplied = false;
    bool FHadFile = false;
    QByteArray FKept;
    QString FFolder;
    std::vector<int> FFillers;
    rlimit FSavedLimit{};
};

// ---- running as uid 65534 ---------------------------------------------------

QString ProgramForNobody() {
    return QString::fromStdString(runnable::RunnableByAnyone(QCoreApplication::applicationFilePath().toStdString()));
}

// As root: runs the current data row of the current test function again in
// a child process as uid 65534 and checks that it passed there. Returns
// true when the caller is to stop (a child ran the row, or could not).
bool RerunAsNobody() {
    if (::geteuid() != 0) return false;
    if (qEnvironmentVariableIsSet(kChildMark)) {
        QTest::qFail("setpriv did not drop root", __FILE__, __LINE__);
        return true;
    }
    const QString uid = qEnvironmentVariable("ZAK_NOBODY_UID", QStringLiteral("65534"));
    QString target = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag() != nullptr) target += QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildMark), QStringLiteral("1"));
    environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // No cache folder can be made there: a save in a read-only folder keeps
    // no copy there (a save in a read-only folder rewrites the file in place,
    // which the model's tests cover, and is no fault).
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("/nonexistent/cache"));
    // The offscreen screen's file may be where only root can go; the rows need no particular screen.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(environment);
    // The current folder may be one that only root can enter (a checkout in /root).
    child.setWorkingDirectory(QStringLiteral("/tmp"));
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=") + uid, QStringLiteral("--regid=") + uid,
                                            QStringLiteral("--clear-groups"), ProgramForNobody(), target});
    const bool finished = child.waitForFinished(120000);
    const QByteArray output = child.readAll();
    if (!finished) {
        QTest::qFail(
            qPrintable(QStringLiteral("the unprivileged run did not finish:\n") + QString::fromLocal8Bit(output)),
            __FILE__, __LINE__);
    } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
               !output.contains("Totals: 3 passed, 0 failed")) {
        QTest::qFail(qPrintable(QStringLiteral("the unprivileged run failed:\n") + QString::fromLocal8Bit(output)),
                     __FILE__, __LINE__);
    }
    return true;
}

// UndefinedBehaviorSanitizer tests through a pipe of its own whether it may
// read an object's memory when it checks the object's dynamic type; with no
// descriptor left every such check reports an "invalid vptr" that is none.
// The plain build runs these rows.
#if defined(__SANITIZE_ADDRESS__)
#define SkipWhereSanitizersNeedDescriptors(fault) \
    if ((fault) == NoFreeDescriptors) QSKIP("the sanitizers need free descriptors of their own")
#else
#define SkipWhereSanitizersNeedDescriptors(fault) static_cast<void>(fault)
#endif

// ---- the window -------------------------------------------------------------

// The collection in the goods file's own form, to compare it whole.
QByteArray LinesOf(TGoods& goods) {
    QByteArray bytes;
    for (int i = 1; i <= goods.Count(); ++i) {
        const TGood& good = goods.Get(i);
        bytes += QByteArray::fromStdString(std::string(good.Name())) + "\r\n" +
                 QByteArray::fromStdString(std::string(good.Country())) + "\r\n" + QByteArray::number(good.Quantity()) +
                 "\r\n";
    }
    return bytes;
}

QStringList FolderEntries() {
    return QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

void VerifyBox(const TSeenBox& box, const QString& caption, const QString& text) {
    QCOMPARE(box.Caption, caption);
    QCOMPARE(box.Text, text);
    QCOMPARE(box.Icon, QMessageBox::Critical);
}

// The user's part in the dialogs: each dialog the command opens is filled
// in by keyboard, then "Сохранить" is pressed; BeforeSave runs just before
// that press. A dialog that is still open when the script comes to it a
// second time (its input was refused) is closed, so that no test hangs.
class TDialogScript {
public:
    TDialogScript(QString name, QString countryKeys, QString quantity, QString country,
                  std::function<void()> beforeSave = {})
        : FName(std::move(name)),
          FCountryKeys(std::move(countryKeys)),
          FQuantity(std::move(quantity)),
          FCountry(std::move(country)),
          FBeforeSave(std::move(beforeSave)) {}

    void Attach(TModalBoxes& boxes) {
        boxes.OnOtherModal = [this](QWidget* modal) {
            if (FBusy) return true;
            FBusy = true;
            if (modal == FLastDialog) {
                qWarning("a dialog stayed open after its save: closed");
                static_cast<QDialog*>(modal)->done(-1);
            } else {
                // A new dialog may come at the address of the last one.
                FLastDialog = modal;
                QObject::connect(modal, &QObject::destroyed, [this] { FLastDialog = nullptr; });
                Fill(modal);
            }
            FBusy = false;
            return true;
        };
    }

private:
    void Fill(QWidget* modal) {
        if (auto* goods = qobject_cast<TGoodEditDialog*>(modal)) {
            Retype(goods->Edit1, FName);
            Retype(goods->ComboBox1, FCountryKeys);  // auto-completion chooses the entry
            Retype(goods->SpinEdit1, FQuantity);
            if (FBeforeSave) FBeforeSave();
            Click(goods->BtnSave);
        } else if (auto* countries = qobject_cast<TEditCountryDialog*>(modal)) {
            Retype(countries->Edit1, FCountry);
            if (FBeforeSave) FBeforeSave();
            Click(countries->BtnSave);
        } else {
            static_cast<QDialog*>(modal)->done(-1);
        }
    }

    QString FName;
    QString FCountryKeys;
    QString FQuantity;
    QString FCountry;
    std::function<void()> FBeforeSave;
    QWidget* FLastDialog = nullptr;
    bool FBusy = false;
};

void Show(TWindow& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

}  // namespace

class TFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void faultAtStartUp_data();
    void faultAtStartUp();
    void faultOnSave_data();
    void faultOnSave();
};

// For the rows as uid 65534 and as any other user alike: no cache folder
// can be made, so a save in a read-only folder has nowhere to keep its
// copy before a rewrite in place, and is refused (the model's tests cover
// the rewrite in place itself); and no runtime folder, as root's is not
// uid 65534's.
void TFaultsTest::initTestCase() {
    qputenv("XDG_CACHE_HOME", "/nonexistent/cache");
    qunsetenv("XDG_RUNTIME_DIR");
}

void TFaultsTest::faultAtStartUp_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("startMessage");  // empty: the load succeeds
    QTest::addColumn<QString>("saveMessage");
    QTest::addColumn<bool>("keptAside");  // the unread file goes to goods.txt.bak

    const QString denied = QStringLiteral("File access denied");
    QTest::newRow("read-only file") << int(ReadOnlyFile) << QString() << denied << false;
    QTest::newRow("unreadable file") << int(NoAccessFile) << denied << denied << true;
    // The save could replace it, but must not before it has kept a copy of
    // goods nobody could read.
    QTest::newRow("write-only file") << int(WriteOnlyFile) << denied << denied << true;
    QTest::newRow("a folder in its place") << int(FolderInPlace) << denied << denied << true;
    QTest::newRow("current folder removed")
        << int(FolderRemoved) << QStringLiteral("File not found") << QStringLiteral("Invalid filename") << false;
    QTest::newRow("no free descriptors") << int(NoFreeDescriptors) << QStringLiteral("Too many open files")
                                         << QStringLiteral("Too many open files") << true;
    // Another failure of the system: its code after 1000, here ELOOP (40).
    QTest::newRow("link loop") << int(LinkLoop) << QStringLiteral("I/O error 1040") << QStringLiteral("I/O error 1040")
                               << true;
}

// The fault is there while the window loads and again while it sorts; in
// between and afterwards it is lifted, so the file can be checked and, at
// the end, a country and a good added through the dialogs.
void TFaultsTest::faultAtStartUp() {
    QFETCH(int, fault);
    SkipWhereSanitizersNeedDescriptors(fault);
    if (RerunAsNobody()) return;
    QFETCH(QString, startMessage);
    QFETCH(QString, saveMessage);
    QFETCH(bool, keptAside);
    TScratchFolder folder;
    QVERIFY(folder.IsValid());
    WriteFile(QStringLiteral("goods.txt"), kThreeGoods);
    TFault failure(static_cast<TFaultKind>(fault));
    const bool loads = startMessage.isEmpty();

    TModalBoxes boxes;
    failure.Apply();
    TWindow window;
    failure.Lift();
    if (loads) {
        QCOMPARE(boxes.Count(), 0);
    } else {
        QCOMPARE(boxes.Count(), 1);
        VerifyBox(boxes.At(0), QStringLiteral("Ошибка"), startMessage);
        QVERIFY(!boxes.At(0).VisibleWindows.contains(QStringLiteral("Window")));
    }
    const QByteArray fileNow = failure.LeavesFolder() ? kThreeGoods : QByteArray();
    QCOMPARE(ReadFile(QStringLiteral("goods.txt")), fileNow);
    Show(window);
    QCOMPARE(window.Goods().Count(), loads ? 3 : 0);
    VerifyRefilled(window);
    QCOMPARE(window.ListBox1->Count(), loads ? 2 : 0);

    // A save while the fault is there again: the default box, the file as it was.
    const QStringList entries = FolderEntries();
    failure.Apply();
    QTest::mouseClick(window.BtnGoodSort, Qt::LeftButton);
    if (failure.FolderListable()) QCOMPARE(FolderEntries(), entries);
    failure.Lift();
    if (failure.LeavesFolder()) QCOMPARE(FolderEntries(), entries);
    QCOMPARE(boxes.Count(), loads ? 1 : 2);
    VerifyBox(boxes.Seen().back(), QCoreApplication::applicationName(), saveMessage);
    QCOMPARE(ReadFile(QStringLiteral("goods.txt")), fileNow);
    VerifyRefilled(window);

    // The window goes on: a country and a good entered as a user would.
    boxes.Clear();
    TDialogScript script(QStringLiteral("  кОФЕ "), QStringLiteral("п"), QStringLiteral("5"),
                         QStringLiteral("  пЕРУ "));
    script.Attach(boxes);
    QTest::mouseClick(window.BtnCountryAdd, Qt::LeftButton);
    QCOMPARE(ToQt(window.ListBox1->Item(window.ListBox1->Count() - 1)), QStringLiteral("Перу"));
    QTest::mouseClick(window.BtnGoodAdd, Qt::LeftButton);
    QCOMPARE(boxes.Count(), 0);
    const QByteArray added = GoodsFileOf({kPeruCoffee});
    // A register that loaded was sorted by the failed save, which the collection keeps.
    const QByteArray sorted = GoodsFileOf({kSugar, kCoffee, kTea});
    QCOMPARE(ReadFile(QStringLiteral("goods.txt")), loads ? sorted + added : added);
    QCOMPARE(FileExists(QStringLiteral("goods.txt.bak")), keptAside);
    if (keptAside) QCOMPARE(ReadFile(QStringLiteral("goods.txt.bak")), kThreeGoods);
    VerifyRefilled(window);
}

void TFaultsTest::faultOnSave_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("changed");  // the collection after the command
    QTest::addColumn<QByteArray>("sorted");   // goods.txt after a sort once the fault is lifted

    const struct {
        const char* Name;
        TFaultKind Kind;
        const char* Message;
    } faults[] = {
        {"read-only file", ReadOnlyFile, "File access denied"},
        {"unreadable file", NoAccessFile, "File access denied"},
        {"a folder in its place", FolderInPlace, "File access denied"},
        {"current folder removed", FolderRemoved, "Invalid filename"},
        {"no free descriptors", NoFreeDescriptors, "Too many open files"},
        // A link put in the file's place after the load is not followed.
        {"link loop", LinkLoop, "File access denied"},
        {"file size limit", FileSizeLimit, "I/O error 112"},  // EFBIG, told as a full disk
    };
    const struct {
        const char* Name;
        QByteArray Changed;
        QByteArray Sorted;
    } commands[] = {
        {"delete", GoodsFileOf({kSugar, kCoffee}), GoodsFileOf({kSugar, kCoffee})},
        {"sort", GoodsFileOf({kSugar, kCoffee, kTea}), GoodsFileOf({kSugar, kCoffee, kTea})},
        {"add", GoodsFileOf({kSugar, kTea, kCoffee, kRice}), GoodsFileOf({kSugar, kCoffee, kTea, kRice})},
        {"edit", GoodsFileOf({kRice, kTea, kCoffee}), GoodsFileOf({kCoffee, kTea, kRice})},
    };
    for (const auto& fault : faults) {
        for (const auto& command : commands) {
            QTest::addRow("%s, %s", fault.Name, command.Name)
                << int(fault.Kind) << QString::fromLatin1(fault.Message) << QString::fromLatin1(command.Name)
                << command.Changed << command.Sorted;
        }
    }
}

// The window starts on three goods; the fault comes just before the
// command's save and goes right after it.
void TFaultsTest::faultOnSave() {
    QFETCH(int, fault);
    SkipWhereSanitizersNeedDescriptors(fault);
    if (RerunAsNobody()) return;
    QFETCH(QString, message);
    QFETCH(QString, command);
    QFETCH(QByteArray, changed);
    QFETCH(QByteArray, sorted);
    TScratchFolder folder;
    QVERIFY(folder.IsValid());
    WriteFile(QStringLiteral("goods.txt"), kThreeGoods);
    TFault failure(static_cast<TFaultKind>(fault));
    TModalBoxes boxes;
    TWindow window;
    Show(window);
    QCOMPARE(boxes.Count(), 0);
    const QStringList entries = FolderEntries();
    bool refilledAtBox = false;
    boxes.OnBox = [&](const TSeenBox&) {
        VerifyRefilled(window);
        refilledAtBox = !QTest::currentTestFailed();
    };

    // The dialog commands are answered by the script, which brings the
    // fault in just before it presses "Сохранить".
    TDialogScript script(QStringLiteral("  рИС "), QStringLiteral("и"), QStringLiteral("5"), {},
                         [&] { failure.Apply(); });
    script.Attach(boxes);
    const bool dialog = command == QLatin1String("add") || command == QLatin1String("edit");
    QPushButton* button = window.BtnGoodSort;
    if (command == QLatin1String("delete")) {
        ClickRow(*window.StringGrid1, 2);
        button = window.BtnGoodDelete;
    } else if (command == QLatin1String("edit")) {
        ClickRow(*window.StringGrid1, 1);
        button = window.BtnGoodEdit;
    } else if (command == QLatin1String("add")) {
        button = window.BtnGoodAdd;
    }
    if (!dialog) failure.Apply();
    QTest::mouseClick(button, Qt::LeftButton);
    // Nothing new beside the file, nothing in the folder's place.
    if (failure.FolderListable()) QCOMPARE(FolderEntries(), entries);
    failure.Lift();
    if (failure.LeavesFolder()) QCOMPARE(FolderEntries(), entries);

    QCOMPARE(boxes.Count(), 1);
    VerifyBox(boxes.At(0), QCoreApplication::applicationName(), message);
    QCOMPARE(ReadFile(QStringLiteral("goods.txt")), failure.LeavesFolder() ? kThreeGoods : QByteArray());
    QCOMPARE(LinesOf(window.Goods()), changed);
    QVERIFY(window.findChildren<QDialog*>().isEmpty());
    // Every command refills the grid before its error reaches the box.
    QVERIFY(refilledAtBox);
    VerifyRefilled(window);

    // The register's folder is held from the load: a folder made later
    // under its name is not the register's, and no save goes there.
    QTest::mouseClick(window.BtnGoodSort, Qt::LeftButton);
    if (!failure.LeavesFolder()) {
        QCOMPARE(boxes.Count(), 2);
        VerifyBox(boxes.At(1), QCoreApplication::applicationName(), message);
        QVERIFY(!FileExists(QStringLiteral("goods.txt")));
        return;
    }
    // Once the fault is gone, the next save writes every good.
    QCOMPARE(boxes.Count(), 1);
    QCOMPARE(ReadFile(QStringLiteral("goods.txt")), sorted);
    // A goods.txt that came back as a new file holds what the window read:
    // no outside change, so nothing is kept aside.
    QVERIFY(!FileExists(QStringLiteral("goods.txt.bak")));
    VerifyRefilled(window);
}

QTEST_MAIN(TFaultsTest)
#include "tst_faults.moc"
