// A dialog shown modally with exec() that ends with a modal result: a save button's handler calls
// done(mrOk) once it has taken the input, and the cancel button, Esc and the close box give mrCancel.
// There is no default button: Enter presses only a button that has the focus.
#pragma once

#include <QDialog>

class QPushButton;

// Names a control (its designer name, which tests find it by) and puts it at its designed place.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, QRect geometry) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

class TModalForm : public QDialog {
    Q_OBJECT

public:
    static constexpr int mrNone = 0;
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // A fixed client size at the designed place on the screen (both fitted into a screen with less room),
    // a caption bar with the close box only, and the designed font height.
    TModalForm(QWidget* owner, const char* name, const QString& caption, QRect screenGeometry, int fontPixelHeight);

    void reject() override;

protected:
    // Never the dialog's default button, which Enter in a field would press.
    QPushButton* AddButton(const QString& caption, const char* name, QRect geometry);

    void keyPressEvent(QKeyEvent* event) override;
};
