// Drives a modal form of the register from inside its own event loop.
#pragma once

#include <functional>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "ComboBox.h"
#include "ModalForm.h"

// Makes the form the application's active window and waits until it is.
// QTest::qWaitForWindowActive does not do for a dialog: it counts a window
// as active while its parent window is. The offscreen platform also does
// not give the activation back to a dialog when a message box over it
// closes, as a desktop does; without an active window there is no focus,
// and no focus change either.
inline bool Activate(QWidget* form) {
    if (QApplication::activeWindow() == form) return true;
    form->activateWindow();
    return QTest::qWaitFor([form] { return QApplication::activeWindow() == form; });
}

inline void ActivateModalForm() {
    if (QWidget* modal = QApplication::activeModalWidget()) QVERIFY(Activate(modal));
}

// Shows the form modally, runs the script once it is active and returns
// the modal result. A script that leaves the form open (a failed check,
// or one that only looked) gets it closed with -1, so no test can hang.
inline int RunModal(TModalForm& form, const std::function<void()>& script) {
    QTimer::singleShot(0, &form, [&] {
        if (Activate(&form)) script();
        if (form.isVisible()) form.done(-1);
    });
    return form.exec();
}

// Arms a script for the dialog of type Dialog that the next call opens
// modally: it runs inside the dialog's event loop. A dialog that the script
// leaves open is closed with -1.
template <typename Dialog>
void WhenShown(std::function<void(Dialog&)> script) {
    QTimer::singleShot(0, [script = std::move(script)] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY2(dialog != nullptr, "the dialog was not shown");
        if (Activate(dialog)) script(*dialog);
        if (dialog->isVisible()) dialog->done(-1);
    });
}

// Key input as the user gives it: to the widget that has the focus. While
// a form is shown modally that is a widget of the form; never one of the
// window behind it.
inline QWidget* Focused() {
    ActivateModalForm();
    QWidget* focused = QApplication::focusWidget();
    QWidget* modal = QApplication::activeModalWidget();
    if (focused && modal && focused->window() != modal) return nullptr;
    return focused;
}

inline void Click(QWidget* button) {
    ActivateModalForm();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Each character as one key press with its text (QTest::keyClicks
// cannot type characters outside Latin-1).
inline void Type(const QString& text) {
    for (const QChar c : text) {
        QWidget* focused = Focused();
        QVERIFY2(focused != nullptr, "no widget of the form has the focus");
        const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, focused, key, QString(c), Qt::NoModifier);
    }
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = Focused();
    QVERIFY2(focused != nullptr, "no widget of the form has the focus");
    QTest::keyClick(focused, key, modifiers);
}

// Drops the list down with F4 and clicks the entry with the mouse.
inline void ChooseFromList(TComboBox* combo, int row) {
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F4);
    QAbstractItemView* view = combo->view();
    if (!QTest::qWaitForWindowExposed(view->window())) return;
    const QPoint centre = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}
