#include "AppIcon.h"

#include <QSize>
#include <QString>

QIcon AppIcon() {
    // The sizes of ui/icons, one PNG each; the build puts them in the
    // program's resources under :/icons.
    constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
    QIcon icon;
    for (const int size : kSizes) icon.addFile(QStringLiteral(":/icons/zakromnik-%1.png").arg(size), QSize(size, size));
    return icon;
}
