// What a user does in a dialog of the register, beyond single keys and
// clicks (DialogScript.h): retyping a field, and the three ways to cancel.
#pragma once

#include <QString>

class QAbstractButton;
class QDialog;
class QWidget;

// Replaces the text of a field with the given one, typed key by key; an
// empty text is a deletion of all.
void Retype(QWidget* field, const QString& text);

// Cancels a dialog as the user would: "button" presses its cancel button,
// "esc" the Esc key, "close" its close box.
void CancelBy(const QString& how, QDialog& dialog, QAbstractButton* cancel);
