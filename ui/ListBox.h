// A classic list box over QListWidget: single selection, in insertion order. Click is raised when the user
// selects an entry, not when code does. With none selected, a moving key selects the first entry (End the
// last). Texts are code page 1251 bytes; an entry cut short shows its whole text as a tooltip.
#pragma once

#include <string>
#include <string_view>

#include <QListWidget>

class TListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TListBox(QWidget* parent = nullptr);

    int Count() const { return count(); }
    std::string Item(int index) const;
    void SetItem(int index, std::string_view text);
    void AddItem(std::string_view text);

    // The selected entry, or -1 when none is.
    int ItemIndex() const;
    void SetItemIndex(int index);

signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;

private:
    void CheckIndex(int index) const;
};
