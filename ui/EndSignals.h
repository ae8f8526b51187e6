// SIGTERM, SIGHUP and SIGINT (a kill, a logout, Ctrl+C) end the program as the window's close box does,
// from the program's start on. The handler only notes the signal and wakes the event loop, so a load or a
// save under way ends first.
#pragma once

class QWidget;

// At the start, before the application object: from here on the signals are noted instead of ending the process.
void CatchEndSignals();
// Once the application object exists: each signal closes the open dialogs and boxes, then the named window.
void WatchEndSignals();
void CloseOnEndSignals(QWidget& window);
// Whether a signal came: the program ends before its window shows.
bool EndSignalled() noexcept;
