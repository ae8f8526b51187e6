// The main window over a fresh current folder that holds the given goods
// file, shown and made active.
#pragma once

#include <memory>

#include <QByteArray>

#include "Main.h"
#include "support/ScratchFolder.h"

struct TWindowFixture {
    TScratchFolder Folder;
    std::unique_ptr<TWindow> Window;

    explicit TWindowFixture(const QByteArray& goods);

    // Whether the folder was made and the window became active.
    bool Ready();
    // goods.txt as it is now.
    static QByteArray GoodsFile();
};
