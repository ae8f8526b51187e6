// An editable combo box whose selected entry (ItemIndex) is the user's choice, apart from its text: choosing
// from the list, Up and Down, or auto-completion select an entry; typing otherwise, or setting the text from
// code, selects none. A typed character completes the text to the first entry it begins, letter case ignored,
// the rest highlighted. Enter does nothing and Esc is passed to the form, except while the list is open, where
// both close it. An entry cut short on screen shows its whole text as a tooltip.
#pragma once

#include <QComboBox>

class TComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TComboBox(QWidget* parent = nullptr);

    int ItemIndex() const noexcept { return FItemIndex; }
    // Selects the entry and shows its text; an index that is no entry's selects none and empties the text.
    void SetItemIndex(int index);

    // Appends an entry at the end of the list, selecting none.
    void AddItem(const QString& text);
    // Shows the text with no entry selected.
    void SetText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool AutoComplete(const QString& typed);
    void Backspace();
    int FindPrefix(const QString& prefix) const;

    int FItemIndex = -1;
};
