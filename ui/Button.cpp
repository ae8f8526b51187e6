#include "Button.h"

#include <QKeyEvent>

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // Not a default button: a focused one is not drawn as one, and Enter
    // elsewhere in the window presses nothing.
    setAutoDefault(false);
}

void TButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers others = event->modifiers() & ~Qt::KeypadModifier;
    if (!enter || others != Qt::NoModifier) {
        QPushButton::keyPressEvent(event);
        return;
    }
    // Held down, Space presses once; so does Enter.
    if (!event->isAutoRepeat()) click();
    event->accept();
}
