// The application's default display for an error that escapes an event
// handler: the error's message in an error box whose caption is the
// application's title (Qt's default: the executable's name).
#pragma once

#include <exception>

#include <QString>

void ShowDefaultError(const QString& message);

// The message of an error as the user is to read it: the register's own
// errors carry code page 1251 bytes; memory run out, whatever threw it,
// reads "Недостаточно памяти.".
QString MessageOf(const std::exception& error);
