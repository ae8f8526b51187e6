#include "EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

namespace {

int signalPipe[2] = {-1, -1};  // the handler writes to the second, the event loop reads the first
volatile std::sig_atomic_t signalled = 0;
QPointer<QWidget> windowToClose;

void NoteSignal(int /*signal*/) {
    const int saved = errno;
    signalled = 1;
    // Non-blocking: a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], "", 1);
    errno = saved;
}

// Open dialogs and boxes first, one at a time as a user would close them, each caller going on from its
// cancel before the next; then the window, if there is one yet.
void CloseAll(QObject* context) {
    QWidget* const modal = QApplication::activeModalWidget();
    if (modal == nullptr && windowToClose != nullptr) windowToClose->close();
    if (modal != nullptr && modal->close()) QTimer::singleShot(0, context, [context] { CloseAll(context); });
}

}  // namespace

void CatchEndSignals() {
    if (::pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) return;  // the signals keep ending the process at once
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    action.sa_flags = SA_RESTART;  // a load's or a save's system calls continue as if no signal came
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction before {};
        // One ignored at the start (nohup, a background job) stays ignored.
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

void WatchEndSignals() {
    if (signalPipe[0] < 0) return;
    // A signal that came before is already in the pipe: the first event loop, a start-up box's, answers it.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        for (char bytes[64]; ::read(signalPipe[0], bytes, sizeof bytes) > 0;) continue;
        CloseAll(notifier);
    });
}

void CloseOnEndSignals(QWidget& window) { windowToClose = &window; }

bool EndSignalled() noexcept { return signalled != 0; }
