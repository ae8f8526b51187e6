// The program's icon as the window shows it.
#pragma once

#include <QIcon>

// The icon built into the program at every size it is drawn at (16 to 256
// pixels), from PNGs, so that it needs no installed theme and no SVG
// plugin; the desktop's own copy of it is installed in the icon theme.
QIcon AppIcon();
