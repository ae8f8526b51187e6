// Exceptions never cross Qt's event loop: every event handler runs behind this guard, which passes an
// escaping error to the default error display.
#pragma once

#include <exception>
#include <utility>

#include <QObject>

#include "ErrorDisplay.h"

template <typename Handler>
void Guarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        ShowDefaultError(MessageOf(error));
    } catch (...) {
        ShowDefaultError(QStringLiteral("Unknown error"));
    }
}

// Connects a signal to a member handler that runs behind the guard.
template <typename Sender, typename Signal, typename Receiver, typename... Args>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*handler)(Args...)) {
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler](Args... args) { Guarded([&] { (receiver->*handler)(args...); }); });
}
