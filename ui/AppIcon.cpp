#include "AppIcon.h"

#include <QSize>
#include <QString>

QIcon AppIcon() {
    // The PNGs of ui/icons, which the build puts under :/icons.
    constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
    QIcon icon;
    for (const int size : kSizes) icon.addFile(QStringLiteral(":/icons/zakromnik-%1.png").arg(size), QSize(size, size));
    return icon;
}
