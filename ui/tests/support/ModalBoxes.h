// Answers the modal message boxes that a test provokes, and records them.
//
// A modal box runs its own event loop, so a test cannot press OK after the
// call that opened it. Create a TModalBoxes before that call: from a timer
// it finds QApplication::activeModalWidget(), and when that is a
// QMessageBox it records the caption, the text, the icon and the windows
// visible at that moment, and clicks OK (or the box's only button).
//
//     TModalBoxes boxes;                      // starts watching
//     window.BtnGoodDelete->click();          // opens a box, which is answered
//     QCOMPARE(boxes.Count(), 1);
//     QCOMPARE(boxes.At(0).Text, QStringLiteral("File access denied"));
//
// For other modal widgets (a dialog of the register), give OnOtherModal a
// handler; it is called with the widget from the timer and should close it
// (fill it in, press its buttons) and return true when it took care of it.
// The watcher stops when it is destroyed.
#pragma once

#include <functional>
#include <vector>

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

struct TSeenBox {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QString ObjectName;
    QStringList VisibleWindows;  // object names of the other visible top-level widgets
};

class TModalBoxes : public QObject {
    Q_OBJECT

public:
    explicit TModalBoxes(int intervalMs = 5);

    int Count() const { return static_cast<int>(FSeen.size()); }
    const TSeenBox& At(int i) const { return FSeen.at(static_cast<std::size_t>(i)); }
    const std::vector<TSeenBox>& Seen() const { return FSeen; }
    void Clear() { FSeen.clear(); }

    std::function<bool(QWidget*)> OnOtherModal;
    // Called with each box as it is seen, before it is answered: what the
    // window shows while the box is up.
    std::function<void(const TSeenBox&)> OnBox;

private:
    void Poll();

    QTimer FTimer;
    std::vector<TSeenBox> FSeen;
};
