#include "EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

namespace {

int signalPipeEnd = -1;  // the writing end, for the handler

void WakeEventLoop(int /*signal*/) {
    const int saved = errno;
    // Non-blocking: a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(signalPipeEnd, "", 1);
    errno = saved;
}

// Open dialogs and boxes first, one at a time, as a user would close them:
// each one's caller goes on from its cancel before the next step.
void CloseWindow(QWidget* window) {
    QWidget* const modal = QApplication::activeModalWidget();
    if (modal == nullptr) window->close();
    if (modal != nullptr && modal->close()) QTimer::singleShot(0, window, [window] { CloseWindow(window); });
}

}  // namespace

void CloseOnEndSignals(QWidget& window) {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;  // the signals keep ending the process at once
    signalPipeEnd = ends[1];
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, readEnd = ends[0]] {
        for (char bytes[64]; ::read(readEnd, bytes, sizeof bytes) > 0;) continue;
        CloseWindow(&window);
    });
    struct sigaction action {};
    action.sa_handler = WakeEventLoop;
    action.sa_flags = SA_RESTART;  // a save's system calls go on as if nothing came
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction before {};
        // One ignored at the start (nohup, a background job) stays ignored.
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}
