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
    const char byte = 0;
    // Non-blocking: a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(signalPipeEnd, &byte, 1);
    errno = saved;
}

// Open dialogs and boxes first, one at a time, as a user would close them:
// each one's caller goes on from its cancel before the next step.
void CloseWindow(QWidget* window) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal->close()) QTimer::singleShot(0, window, [window] { CloseWindow(window); });
        return;
    }
    window->close();
}

}  // namespace

void CloseOnEndSignals(QWidget& window) {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;  // the signals keep ending the process at once
    signalPipeEnd = ends[1];
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, readEnd = ends[0]] {
        char bytes[64];
        while (::read(readEnd, bytes, sizeof bytes) > 0) {
        }
        CloseWindow(&window);
    });
    struct sigaction action {};
    action.sa_handler = WakeEventLoop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        // One ignored at the start (nohup, a background job) stays ignored.
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}
