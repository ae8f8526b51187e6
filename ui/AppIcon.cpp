#include "AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QString>

QIcon AppIcon() {
    // Every PNG that the build put under :/icons (ui/CMakeLists.txt names the sizes), each at the size its
    // header gives; the pixels are read only when a size is drawn.
    QIcon icon;
    const QDir folder(QStringLiteral(":/icons"));
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const QString path = folder.filePath(name);
        icon.addFile(path, QImageReader(path).size());
    }
    return icon;
}

void IdentifyToTheDesktop() {
    // The desktop entry's name is how a Wayland compositor finds the installed icon and names the window;
    // X11 and the window's own title bar take the icon built in.
    QGuiApplication::setDesktopFileName(QStringLiteral("zakromnik"));
    QGuiApplication::setWindowIcon(AppIcon());
}
