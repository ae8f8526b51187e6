// SIGTERM, SIGHUP and SIGINT (a kill, a logout, Ctrl+C) close the window as
// its close box does. The handler only wakes the event loop, which runs
// nothing of ours during a save, so a save under way ends first.
#pragma once

class QWidget;

void CloseOnEndSignals(QWidget& window);
