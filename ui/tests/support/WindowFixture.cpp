/*
 * Prepares the goods file before the window exists; Ready then waits for activation.
 */
#include "WindowFixture.h"

#include <QtTest>

#include "FolderFiles.h"

TWindowFixture::TWindowFixture(const QByteArray& goods) {
    // Folder is constructed before this body runs, and the window loads the register while it is
    // created.
    WriteFile(QStringLiteral("goods.txt"), goods);
    Window = std::make_unique<TWindow>();
    Window->show();
    Window->activateWindow();
}

bool TWindowFixture::Ready() { return Folder.IsValid() && QTest::qWaitForWindowActive(Window.get()); }

QByteArray TWindowFixture::GoodsFile() { return ReadFile(QStringLiteral("goods.txt")); }
