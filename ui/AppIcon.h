// The program's icon as the window shows it.
#pragma once

#include <QIcon>

// Built into the program as PNGs at every size it is drawn at, so that it needs no installed theme
// and no SVG plugin.
QIcon AppIcon();
