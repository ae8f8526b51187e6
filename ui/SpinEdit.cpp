#include "SpinEdit.h"

#include <algorithm>
#include <optional>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace {

// Empty text, a lone sign, a decimal fraction and a number beyond 32 bits such as 2147483648 all
// give nullopt.
std::optional<std::int32_t> ToInt32(const QString& text) {
    bool converted = false;
    const int value = text.toInt(&converted, 10);
    if (!converted) return std::nullopt;
    return value;
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    lineEdit()->setText(QStringLiteral("0"));
    // Qt's spin boxes tell a screen reader of a new value; the text is ours, so we do.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        QAccessibleValueChangeEvent changed(this, Value());
        QAccessible::updateAccessibility(&changed);
    });
}

void TSpinEdit::SetRange(std::int32_t minValue, std::int32_t maxValue) {
    FMinValue = minValue;
    // Keeps the bounds in order, which std::clamp requires: a range of 10 to 5 becomes 10 to 10.
    // The text is not touched.
    FMaxValue = std::max(minValue, maxValue);
}

std::int32_t TSpinEdit::Value() const { return ToInt32(Text()).value_or(FMinValue); }

// With the range 0 to 100, 250 is written as 100 and -3 as 0.
void TSpinEdit::SetValue(std::int64_t value) {
    const auto limited = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, FMinValue, FMaxValue));
    lineEdit()->setText(QString::number(limited));
}

QString TSpinEdit::Text() const { return lineEdit()->text(); }

void TSpinEdit::SetText(const QString& text) { lineEdit()->setText(text); }

void TSpinEdit::stepBy(int steps) {
    // In 64 bits, so that a step from a value at the edge of the 32-bit range cannot overflow.
    SetValue(std::int64_t{Value()} + steps);
}

// Both arrows stay enabled at the bounds, since the text may lie outside them: from a typed 500 in
// 0 to 100, a step either way gives 100.
QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

bool TSpinEdit::MayBeTyped(const QString& text) const {
    const QString decimalSeparator = QLocale().decimalPoint();
    // An empty text passes, so keys that carry none, such as Left and Right, reach the base class;
    // Backspace passes as a control character.
    return std::all_of(text.begin(), text.end(), [&](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || decimalSeparator.contains(c) ||
               c.category() == QChar::Other_Control;
    });
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            stepBy(event->key() == Qt::Key_Up ? 1 : -1);
            event->accept();
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // No steps of ten here: only Up and Down step.
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Accepted here, so Enter does not travel on to the form.
            QApplication::beep();
            event->accept();
            return;
        case Qt::Key_Escape:
            // The form's cancel key.
            event->ignore();
            return;
        default: break;
    }
    // Shortcuts such as Ctrl+V are control keys, whatever text they carry.
    const bool isShortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!isShortcut && !MayBeTyped(event->text())) {
        QApplication::beep();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    // Only a text that converts is corrected. An empty field or 3000000000 stays as typed, and
    // Value() goes on reading it as the minimum.
    if (const auto value = ToInt32(Text()); value && (*value < FMinValue || *value > FMaxValue)) SetValue(*value);
    QAbstractSpinBox::focusOutEvent(event);
}
