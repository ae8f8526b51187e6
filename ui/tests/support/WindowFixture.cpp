#include "WindowFixture.h"

#include <QtTest>

TWindowFixture::TWindowFixture(const QByteArray& goods) {
    TScratchFolder::Write(QStringLiteral("goods.txt"), goods);
    Window = std::make_unique<TWindow>();
    Window->show();
    Window->activateWindow();
}

bool TWindowFixture::Ready() { return Folder.IsValid() && QTest::qWaitForWindowActive(Window.get()); }

QByteArray TWindowFixture::GoodsFile() { return TScratchFolder::Read(QStringLiteral("goods.txt")); }
