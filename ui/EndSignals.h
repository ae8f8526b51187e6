// SIGTERM, SIGHUP and SIGINT (a kill, a session that logs out, Ctrl+C in
// a terminal) close the window as its close box does. The handler only
// wakes the event loop, which runs nothing of ours while a save runs, so a
// save under way ends first and leaves no temporary behind.
#pragma once

class QWidget;

// Takes the three signals over for the rest of the process.
void CloseOnEndSignals(QWidget& window);
