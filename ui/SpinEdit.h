// An integer field with up and down arrows whose text is free: the value
// is read from the text whenever it is asked for, so the field can hold
// text that is not a number, or a number outside the range, until the
// focus leaves it.
//
// - Value: the text as a 32-bit signed integer, not limited to the range;
//   text that does not convert reads as the minimum.
// - SetValue: limits to the range and writes decimal digits.
// - Leaving the field replaces a number outside the range by the nearest
//   bound; text that does not convert stays as it is.
// - Only digits, "+", "-", the locale's decimal separator and control keys
//   can be typed; any other character, and Enter, is refused with a beep.
// - The arrows and the Up and Down keys step by one within the range.
#pragma once

#include <cstdint>

#include <QAbstractSpinBox>
#include <QLineEdit>

class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    void SetRange(std::int32_t minValue, std::int32_t maxValue);

    std::int32_t Value() const;
    void SetValue(std::int64_t value);

    QString Text() const;
    // Sets the text as it is, without limiting it.
    void SetText(const QString& text);

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool MayBeTyped(const QString& text) const;

    std::int32_t FMinValue = 0;
    std::int32_t FMaxValue = 100;
};
