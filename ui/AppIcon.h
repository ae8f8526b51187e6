// The program's icon as the window shows it.
#pragma once

#include <QIcon>

// Built in as PNGs at every size it is drawn at, so that it needs no installed theme or SVG plugin.
QIcon AppIcon();

// At start: names the desktop entry and puts the icon on every window, the early error boxes included.
void IdentifyToTheDesktop();
