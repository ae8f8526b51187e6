// Закромник: a register of goods kept in goods.txt in the current folder.
#include <QApplication>

#include "AppIcon.h"
#include "Main.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The installed desktop entry, and the icon built into the program; the
    // application's name stays Qt's default, the executable's, as the
    // caption of its error boxes.
    QGuiApplication::setDesktopFileName(QStringLiteral("zakromnik"));
    QApplication::setWindowIcon(AppIcon());
    // The window loads the register while it is created, before it shows.
    TWindow window;
    window.show();
    QApplication::exec();
    return 0;
}
