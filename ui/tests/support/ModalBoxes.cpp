#include "ModalBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

TModalBoxes::TModalBoxes(int intervalMs) {
    FTimer.setInterval(intervalMs);
    connect(&FTimer, &QTimer::timeout, this, &TModalBoxes::Poll);
    FTimer.start();
}

void TModalBoxes::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
        if (OnOtherModal) OnOtherModal(modal);
        return;
    }
    // The click closes the box at once; a box still shown after it is a
    // new one even when it sits at the same address.
    TSeenBox seen{box->windowTitle(), box->text(), box->icon(), box->objectName(), {}};
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != box && window->isVisible()) seen.VisibleWindows << window->objectName();
    }
    FSeen.push_back(seen);
    if (OnBox) OnBox(seen);
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    if (ok == nullptr && !box->buttons().isEmpty()) ok = box->buttons().front();
    if (ok != nullptr) {
        QTest::mouseClick(ok, Qt::LeftButton);
    } else {
        box->done(0);
    }
}
