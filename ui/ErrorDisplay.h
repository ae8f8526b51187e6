// How errors reach the user: modal error boxes with one OK button.
#pragma once

#include <exception>

#include <QString>

class QWidget;

// Returns once the user has pressed OK; the box's object name "ErrorBox" lets tests find it.
void ShowErrorBox(QWidget* parent, const QString& caption, const QString& text);

// For an error that escapes an event handler: captioned with the application's name.
void ShowDefaultError(const QString& message);

// The register's errors carry code page 1251 bytes; memory run out reads "Недостаточно памяти.".
QString MessageOf(const std::exception& error);
