#include "AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QString>

QIcon AppIcon() {
    // Every PNG the build put under :/icons, each at its own size; the pixels are read only when it is drawn.
    QIcon icon;
    const QDir folder(QStringLiteral(":/icons"));
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const QString path = folder.filePath(name);
        icon.addFile(path, QImageReader(path).size());
    }
    return icon;
}

void IdentifyToTheDesktop() {
    // A Wayland compositor finds the installed icon by the desktop entry's name; X11 takes the built-in icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("zakromnik"));
    QGuiApplication::setWindowIcon(AppIcon());
}
