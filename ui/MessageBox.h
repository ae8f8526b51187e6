// A modal message box with the error icon and a single OK button.
#pragma once

#include <QString>

class QWidget;

// Shows the box and returns when the user has pressed OK. The box's
// object name is "ErrorBox", so that tests can find it.
void ShowErrorBox(QWidget* parent, const QString& caption, const QString& text);
