// The tests' scratch folder (support/ScratchFolder.h, the one the model's
// tests use) as the process's current folder for the life of the object;
// the previous current folder comes back after it, and the folder goes
// with all it holds. One test program is one process, so each test
// function can have its own.
#pragma once

#include <initializer_list>
#include <string>

#include <QByteArray>
#include <QString>

class TScratchFolder {
public:
    TScratchFolder();
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    bool IsValid() const { return !FFolder.empty(); }
    QString Path() const { return QString::fromStdString(FFolder); }

    // Files of the folder, by relative name, as raw bytes.
    static void Write(const QString& name, const QByteArray& bytes);
    static QByteArray Read(const QString& name);
    static bool Exists(const QString& name);

private:
    QString FPrevious;
    std::string FFolder;
};

// UTF-8 text (the tests' own literals) as code page 1251 bytes.
QByteArray Cp1251(const char* utf8);

// The goods file of the given goods: three lines each, CR LF ends.
struct TGoodLines {
    const char* Name;
    const char* Country;
    int Quantity;
};
QByteArray GoodsFileOf(std::initializer_list<TGoodLines> goods);
