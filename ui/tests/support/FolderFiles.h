// Files of the current folder (a TScratchFolder's in the tests) by
// relative name, as raw bytes, and the goods files that tests put there.
#pragma once

#include <initializer_list>

#include <QByteArray>
#include <QString>

void WriteFile(const QString& name, const QByteArray& bytes);
QByteArray ReadFile(const QString& name);
bool FileExists(const QString& name);

// UTF-8 text (the tests' own literals) as code page 1251 bytes.
QByteArray Cp1251(const char* utf8);

// The goods file of the given goods: three lines each, CR LF ends.
struct TGoodLines {
    const char* Name;
    const char* Country;
    int Quantity;
};
QByteArray GoodsFileOf(std::initializer_list<TGoodLines> goods);
