#include "ErrorDisplay.h"

#include <QApplication>

#include "Cp1251Text.h"
#include "Errors.h"
#include "MessageBox.h"

void ShowDefaultError(const QString& message) {
    ShowErrorBox(QApplication::activeWindow(), QCoreApplication::applicationName(), message);
}

QString MessageOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error)) return ToQt(own->Message());
    return QString::fromLocal8Bit(error.what());
}
