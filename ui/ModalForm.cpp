#include "ModalForm.h"

#include <QKeyEvent>
#include <QPushButton>

#include "Fonts.h"
#include "Guard.h"

TModalForm::TModalForm(QWidget* owner) : QDialog(owner) {}

int TModalForm::ShowModal() {
    FModalResult = mrNone;
    return exec();
}

void TModalForm::reject() {
    FModalResult = mrCancel;
    done(mrCancel);
}

void TModalForm::BindButton(QPushButton* button, int modalResult, std::function<void()> handler) {
    // A QPushButton in a QDialog is an auto-default button unless told
    // otherwise, and Enter anywhere in the dialog would press it.
    button->setAutoDefault(false);
    button->setDefault(false);
    connect(button, &QPushButton::clicked, this,
            [this, modalResult, handler = std::move(handler)] { ButtonPressed(modalResult, handler); });
}

void TModalForm::ButtonPressed(int modalResult, const std::function<void()>& handler) {
    FModalResult = modalResult;
    if (handler) {
        bool completed = false;
        Guarded([&] {
            handler();
            completed = true;
        });
        // A handler that failed unexpectedly has not done its work: the form
        // stays open rather than hand out a half-made result.
        if (!completed) FModalResult = mrNone;
    }
    if (FModalResult != mrNone) done(FModalResult);
}

void TModalForm::SetUpWindow(const QString& caption, QRect screenGeometry, int fontPixelHeight) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), fontPixelHeight));
    setFixedSize(screenGeometry.size());
    move(screenGeometry.topLeft());
}

void TModalForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            if (event->modifiers() != Qt::NoModifier) break;
            if (FCancelButton && FCancelButton->isEnabled())
                FCancelButton->click();
            else
                reject();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Pressed in a field, Enter reaches the form and does nothing; only
            // a button with the focus takes it as a press.
            if (auto* button = qobject_cast<QPushButton*>(focusWidget());
                button && isAncestorOf(button) && button->isEnabled())
                button->click();
            return;
        default: break;
    }
    event->ignore();
}
