/*
 * Drives dialogs with synthetic key presses and clicks, which go through the focused widget as a
 * user's would.
 */
#include "DialogInput.h"

#include <QAbstractButton>
#include <QDialog>
#include <QtTest>

#include "DialogScript.h"

void Retype(QWidget* field, const QString& text) {
    // Press and Type send keys to the focused widget, so the field must take the focus first.
    field->setFocus();
    Press(Qt::Key_A, Qt::ControlModifier);
    // Typing replaces the selected text, but an empty text sends no key, so Delete has to remove
    // it.
    if (text.isEmpty()) {
        Press(Qt::Key_Delete);
    } else {
        Type(text);
    }
}

void CancelBy(const QString& how, QDialog& dialog, QAbstractButton* cancel) {
    if (how == QLatin1String("button")) {
        Click(cancel);
    } else if (how == QLatin1String("esc")) {
        Press(Qt::Key_Escape);
    } else if (how == QLatin1String("close")) {
        dialog.close();
    } else {
        QFAIL(qPrintable(QStringLiteral("no way to cancel called ") + how));
    }
}
