/*
 * Moves whole files in binary mode, so CR LF and code page 1251 bytes pass unchanged.
 */
#include "FolderFiles.h"

#include <QFile>

#include "Cp1251.h"

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    // Ends the whole test program, since later checks would run on wrong input.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(name));
    file.write(bytes);
}

QByteArray ReadFile(const QString& name) {
    QFile file(name);
    // A missing file gives the same result as an empty one; FileExists tells them apart.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

bool FileExists(const QString& name) { return QFile::exists(name); }

QByteArray Cp1251(const char* utf8) { return QByteArray::fromStdString(cp1251::FromUtf8(utf8)); }

QByteArray GoodsFileOf(std::initializer_list<TGoodLines> goods) {
    QByteArray bytes;
    for (const auto& good : goods) {
        // A good {"Tea", "India", 3} adds "Tea\r\nIndia\r\n3\r\n"; no goods give an empty file.
        bytes +=
            Cp1251(good.Name) + "\r\n" + Cp1251(good.Country) + "\r\n" + QByteArray::number(good.Quantity) + "\r\n";
    }
    return bytes;
}
