// The program's icon as the window shows it.
#pragma once

#include <QIcon>

// Built into the program as PNGs at every size it is drawn at, so that it needs no installed theme
// and no SVG plugin.
QIcon AppIcon();

// At start: the program's desktop entry named, and the icon on every window of the program, the error
// boxes before the main window included.
void IdentifyToTheDesktop();
