/*
 * Turns exceptions into readable text and shows text in a box that blocks the application's other
 * windows until it is closed.
 */
#include "ErrorDisplay.h"

#include <new>

#include <QApplication>
#include <QMessageBox>

#include "Cp1251Text.h"
#include "Errors.h"

void ShowErrorBox(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void ShowDefaultError(const QString& message) {
    ShowErrorBox(QApplication::activeWindow(), QCoreApplication::applicationName(), message);
}

QString MessageOf(const std::exception& error) {
    // Tested first because Message() holds code page bytes, which the local 8-bit decoding below
    // would misread under a UTF-8 locale.
    if (const auto* own = dynamic_cast<const Exception*>(&error)) return ToQt(own->Message());
    // A library's text ("std::bad_alloc") tells the user nothing.
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return QStringLiteral("Недостаточно памяти.");
    return QString::fromLocal8Bit(error.what());
}
