/*
 * Builds a fixed-size dialog and routes its endings and the Enter key: Esc and the close box both
 * arrive at reject, and keyPressEvent keeps Enter away from QDialog.
 */
#include "ModalForm.h"

#include <QKeyEvent>
#include <QPushButton>

#include "Fonts.h"
#include "ScreenFit.h"

TModalForm::TModalForm(QWidget* owner, const char* name, const QString& caption, QRect screenGeometry,
                       int fontPixelHeight)
    : QDialog(owner) {
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), fontPixelHeight));
    // Fixed before placing: PlaceOnScreen keeps the fitted size fixed only when minimum and
    // maximum size are already equal.
    setFixedSize(screenGeometry.size());
    PlaceOnScreen(*this, screenGeometry.topLeft(), screenGeometry.size());
}

// QDialog's own reject would end with 0, which is mrNone here, not mrCancel.
void TModalForm::reject() { done(mrCancel); }

QPushButton* TModalForm::AddButton(const QString& caption, const char* name, QRect geometry) {
    auto* button = Place(new QPushButton(caption, this), name, geometry);
    button->setAutoDefault(false);
    return button;
}

// Esc is QDialog's; Enter in a field reaches the form and does nothing.
void TModalForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button != nullptr && button->isEnabled())
        button->click();
}
