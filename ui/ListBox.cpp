#include "ListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "Cp1251Text.h"
#include "Errors.h"
#include "WholeTextTips.h"

TListBox::TListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    TWholeTextTips::Install(this);
}

void TListBox::CheckIndex(int index) const {
    if (index < 0 || index >= count()) throw Exception("List index out of bounds");
}

std::string TListBox::Item(int index) const {
    CheckIndex(index);
    const auto bytes = FromQt(item(index)->text());
    return bytes ? *bytes : std::string();
}

void TListBox::SetItem(int index, std::string_view text) {
    CheckIndex(index);
    item(index)->setText(ToQt(text));
}

void TListBox::AddItem(std::string_view text) {
    auto* entry = new QListWidgetItem(ToQt(text));
    entry->setSizeHint(QSize(0, 18));  // the designed item height
    addItem(entry);
}

int TListBox::ItemIndex() const {
    const auto selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.front());
}

void TListBox::SetItemIndex(int index) {
    if (index < 0) {
        clearSelection();
        setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        return;
    }
    CheckIndex(index);
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

// A click on an entry selects it and raises Click; a click beside the entries changes nothing.
void TListBox::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) != nullptr && ItemIndex() >= 0) {
        emit Click();
    }
}

// With none selected the moving keys select the first entry, End the last (Qt would not select it).
void TListBox::keyPressEvent(QKeyEvent* event) {
    const int before = ItemIndex();
    const int key = event->key();
    const bool moves = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
                       key == Qt::Key_Home || key == Qt::Key_End;
    if (before < 0 && moves && count() > 0) {
        SetItemIndex(key == Qt::Key_End ? count() - 1 : 0);
        event->accept();
        emit Click();
        return;
    }
    QListWidget::keyPressEvent(event);
    const int after = ItemIndex();
    if (after >= 0 && after != before) emit Click();
}

// Single selection: the entry under the cursor is selected, and once one is, none of the keys clears it.
QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& index, const QEvent*) const {
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect;
}
