// An integer field with arrows whose text is free until the focus leaves it. The value is read from the text,
// unlimited, and text that does not convert reads as the minimum; leaving the field brings the number into
// the range. Only digits, signs, the decimal separator and control keys can be typed; others and Enter beep.
// A screen reader reads the value and the range from the properties below, as for Qt's spin boxes.
#pragma once

#include <cstdint>

#include <QAbstractSpinBox>

class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(int value READ Value WRITE SetValue)
    Q_PROPERTY(int minimum READ Minimum)
    Q_PROPERTY(int maximum READ Maximum)

public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    void SetRange(std::int32_t minValue, std::int32_t maxValue);
    std::int32_t Minimum() const noexcept { return FMinValue; }
    std::int32_t Maximum() const noexcept { return FMaxValue; }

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
