// Drives a modal form of the register from inside its own event loop.
#pragma once

#include <functional>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <QAbstractItemView>

#include "ComboBox.h"
#include "ModalForm.h"

// Shows the form modally, runs the script once it is active and returns
// the modal result. A script that leaves the form open (a failed check,
// or one that only looked) gets it closed with -1, so no test can hang.
inline int RunModal(TModalForm& form, const std::function<void()>& script) {
    QTimer::singleShot(0, &form, [&] {
        if (QTest::qWaitForWindowActive(&form)) script();
        if (form.isVisible()) form.done(-1);
    });
    return form.ShowModal();
}

// The offscreen platform does not give the activation back to a dialog
// when a message box over it closes, as a desktop does; without an active
// window there is no focus, and no focus change either.
inline void ActivateModalForm() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || QApplication::activeWindow() == modal) return;
    modal->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(modal));
}

// Key input as the user gives it: to the widget that has the focus.
inline QWidget* Focused() {
    ActivateModalForm();
    return QApplication::focusWidget();
}

inline void Click(QWidget* button) {
    ActivateModalForm();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Each character as one key press with its text (QTest::keyClicks
// cannot type characters outside Latin-1).
inline void Type(const QString& text) {
    for (const QChar c : text) {
        const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, Focused(), key, QString(c), Qt::NoModifier);
    }
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focused(), key, modifiers);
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
