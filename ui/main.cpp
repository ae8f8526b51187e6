// Закромник: a register of goods kept in goods.txt in the current folder.
#include <QApplication>

#include "Main.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The window loads the register while it is created, before it shows.
    TWindow window;
    window.show();
    QApplication::exec();
    return 0;
}
