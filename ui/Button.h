// A push button of the main window: Enter on it, when it has the focus,
// presses it as Space does, the way buttons answer Enter on the desktop the
// window was designed for. (The dialogs keep their own rule, in TModalForm.)
#pragma once

#include <QPushButton>

class TButton : public QPushButton {
    Q_OBJECT

public:
    TButton(const QString& caption, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
