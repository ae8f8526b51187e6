#include "ComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

#include "WholeTextTips.h"

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setDuplicatesEnabled(true);
    TWholeTextTips::Install(view());

    connect(this, &QComboBox::activated, this, [this](int index) { FItemIndex = index; });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { FItemIndex = -1; });
}

void TComboBox::SetItemIndex(int index) {
    if (index < 0 || index >= count()) {
        SetText(QString());
        return;
    }
    setCurrentIndex(index);
    lineEdit()->setText(itemText(index));
    FItemIndex = index;
}

void TComboBox::AddItem(const QString& text) {
    const QString shown = currentText();
    addItem(text);
    setItemData(count() - 1, QSize(0, 18), Qt::SizeHintRole);  // the designed item height
    // Qt makes the first entry current and shows its text.
    SetText(shown);
}

// None current in the list either.
void TComboBox::SetText(const QString& text) {
    setCurrentIndex(-1);
    lineEdit()->setText(text);
    FItemIndex = -1;
}

int TComboBox::FindPrefix(const QString& prefix) const {
    for (int i = 0; i < count(); ++i)
        if (itemText(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
    return -1;
}

bool TComboBox::AutoComplete(const QString& typed) {
    QLineEdit* edit = lineEdit();
    const QString before = edit->hasSelectedText() ? edit->text().left(edit->selectionStart()) : edit->text();
    const QString lookedUp = before + typed;
    const int found = FindPrefix(lookedUp);
    if (found < 0) return false;

    // Qt would put the entry's own text into the box; ours keeps what was typed and adds the rest, highlighted.
    setCurrentIndex(found);
    const QString entry = itemText(found);
    const QString rest = entry.mid(lookedUp.size());
    edit->setText(lookedUp + rest);
    edit->setSelection(static_cast<int>(lookedUp.size()), static_cast<int>(rest.size()));
    FItemIndex = found;
    return true;
}

void TComboBox::Backspace() {
    QLineEdit* edit = lineEdit();
    if (edit->hasSelectedText())
        edit->del();
    else
        edit->backspace();
    FItemIndex = -1;
}

// Qt selects the entry equal to the text when the focus leaves; here only the user's choice selects one.
void TComboBox::focusOutEvent(QFocusEvent* event) {
    const int chosen = FItemIndex;
    QComboBox::focusOutEvent(event);
    FItemIndex = chosen;
}

void TComboBox::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: event->accept(); return;
        case Qt::Key_Escape: event->ignore(); return;
        case Qt::Key_Backspace:
            if (event->modifiers() & commandKeys) break;
            Backspace();
            event->accept();
            return;
        default: break;
    }
    const QString typed = event->text();
    const bool isCharacter = typed.size() == 1 && typed.front().isPrint() && !(event->modifiers() & commandKeys);
    if (isCharacter && AutoComplete(typed)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
