// Memory run out reaches the user as "Недостаточно памяти.", never as a
// library's text such as "std::bad_alloc": the message of the error and the
// default error display behind the guard.
#include <new>
#include <stdexcept>

#include <QPushButton>
#include <QTest>

#include "Cp1251.h"
#include "ErrorDisplay.h"
#include "Errors.h"
#include "Guard.h"
#include "ModalBoxes.h"

namespace {

const QString kOutOfMemory = QStringLiteral("Недостаточно памяти.");

// A handler that runs out of memory.
class TGreedy : public QObject {
    Q_OBJECT

public:
    void Grab() { throw std::bad_alloc(); }
};

}  // namespace

class TOutOfMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void messageOfMemoryRunOut();
    void messagesOfOtherErrorsStay();
    void handlerThatRunsOutShowsTheMessage();
};

void TOutOfMemoryTest::messageOfMemoryRunOut() {
    QCOMPARE(MessageOf(std::bad_alloc()), kOutOfMemory);
    // What new[] throws for a size beyond reach is memory run out as well.
    QCOMPARE(MessageOf(std::bad_array_new_length()), kOutOfMemory);
}

void TOutOfMemoryTest::messagesOfOtherErrorsStay() {
    QCOMPARE(MessageOf(Exception(cp1251::FromUtf8("Строка пустая!"))), QStringLiteral("Строка пустая!"));
    QCOMPARE(MessageOf(EInOutError(5)), QStringLiteral("File access denied"));
    QCOMPARE(MessageOf(std::runtime_error("disk on fire")), QStringLiteral("disk on fire"));
}

void TOutOfMemoryTest::handlerThatRunsOutShowsTheMessage() {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Grab"), &window);
    button->setGeometry(10, 10, 100, 30);
    TGreedy greedy;
    ConnectGuarded(button, &QPushButton::clicked, &greedy, &TGreedy::Grab);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    TModalBoxes boxes;
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(boxes.Count(), 1);
    QCOMPARE(boxes.At(0).Caption, QCoreApplication::applicationName());
    QCOMPARE(boxes.At(0).Text, kOutOfMemory);
    QCOMPARE(boxes.At(0).Icon, QMessageBox::Critical);
}

QTEST_MAIN(TOutOfMemoryTest)
#include "tst_outofmemory.moc"
