// An editable combo box with a drop-down list whose selected entry is
// tracked apart from its text, with auto-completion against the list:
//
// - ItemIndex is the entry the user chose (from the list, with the Up and
//   Down keys or by auto-completion), or -1. Setting the text from code
//   selects no entry, even when the text equals one; any other change of
//   the text by hand clears the selection.
// - Typing a character looks up the text before the highlighted part
//   followed by that character as the beginning of an entry, letter case
//   ignored, first entry in list order. When one is found it is selected
//   and the text becomes the looked-up text followed by the rest of the
//   entry, that rest highlighted; otherwise the character is typed.
// - Backspace deletes the highlighted part, or else the character before
//   the caret, and leaves no entry selected.
// - Enter does nothing and Esc goes to the form, except while the list is
//   dropped down, where both only close it.
#pragma once

#include <QComboBox>

class TComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TComboBox(QWidget* parent = nullptr);

    int ItemIndex() const noexcept { return FItemIndex; }
    // Selects the entry and shows its text; -1 (or any index that is not
    // an entry's) selects none and empties the text.
    void SetItemIndex(int index);

    // Appends an entry at the end of the list, selecting none.
    void AddItem(const QString& text);
    // Shows the text with no entry selected.
    void SetText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool AutoComplete(const QString& typed);
    void Backspace();
    int FindPrefix(const QString& prefix) const;

    int FItemIndex = -1;
};
