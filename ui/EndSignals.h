// SIGTERM, SIGHUP and SIGINT (a kill, a logout, Ctrl+C) end the program as
// the window's close box does, from the start of the program on: during the
// load and while a start-up message box is open too. The handler only notes
// the signal and wakes the event loop; nothing answers it during a load or a
// save, so one under way ends first.
#pragma once

class QWidget;

// At the start, before the application object: from here on the signals are
// noted instead of ending the process.
void CatchEndSignals();
// Once the application object exists: each signal closes the open dialogs
// and message boxes, and then the window, once CloseOnEndSignals names it.
void WatchEndSignals();
void CloseOnEndSignals(QWidget& window);
// Whether a signal came: the program ends before its window shows.
bool EndSignalled() noexcept;
