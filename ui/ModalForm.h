// A dialog shown modally that ends with a modal result, the way the
// register's forms expect:
//
// - A button bound with BindButton carries a modal result. Pressing it
//   sets the form's modal result to that value first, then runs the
//   button's handler; the handler may set the result back to mrNone to keep
//   the form open. The modal display ends when the result is not mrNone
//   once the handler has returned.
// - The close box and Esc give mrCancel (Esc presses the cancel button when
//   one is set).
// - There is no default button: Enter presses only a button that has the
//   focus, and does nothing anywhere else.
#pragma once

#include <functional>

#include <QDialog>

class QPushButton;

class TModalForm : public QDialog {
    Q_OBJECT

public:
    static constexpr int mrNone = 0;
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TModalForm(QWidget* owner);

    // Shows the form modally and returns its modal result.
    int ShowModal();

    int ModalResult() const noexcept { return FModalResult; }
    void SetModalResult(int result) noexcept { FModalResult = result; }

    // Qt's "reject": the close box and Esc without a cancel button.
    void reject() override;

protected:
    // Gives the button its modal result and optional click handler, and
    // turns off Qt's default-button behaviour for it.
    void BindButton(QPushButton* button, int modalResult, std::function<void()> handler = {});
    // The button that Esc presses.
    void SetCancelButton(QPushButton* button) noexcept { FCancelButton = button; }

    // Window settings shared by the forms: fixed client size, a caption bar
    // with the close box only, the designed screen position, and a font of
    // the given pixel height in "MS Sans Serif" (or a sans-serif face where
    // that is missing).
    void SetUpWindow(const QString& caption, QRect screenGeometry, int fontPixelHeight);

    void keyPressEvent(QKeyEvent* event) override;

private:
    void ButtonPressed(int modalResult, const std::function<void()>& handler);

    int FModalResult = mrNone;
    QPushButton* FCancelButton = nullptr;
};
