// Checks of the main window's state that many interface tests share.
#pragma once

class TWindow;

// Every good of the collection in its grid row, then the empty last row,
// current and alone highlighted, with the good buttons disabled: the state
// after every refill. Records a Qt Test failure when it does not hold;
// callers check QTest::currentTestFailed() if they must stop.
void VerifyRefilled(TWindow& window);
