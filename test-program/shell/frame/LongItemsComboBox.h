#pragma once
// A combo box whose items are descriptions longer than a page is wide (the identity documents of a
// receipt's customer): the item chosen shows whole, wrapped over as many lines as the box's width
// needs, the box growing in height with it, whether it was chosen or restored. Its list opens no
// wider than the screen, with long items wrapped there too.
#include <QComboBox>

class QStyleOptionComboBox;

namespace quorbin {

class TWrapItemDelegate;

class TLongItemsComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TLongItemsComboBox(QWidget* parent = nullptr);

    // As wide as the first item, on one line; the height follows the item chosen at the width given.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The width the list opens with: the longest item's on one line, at least the box's own, at
    // most the screen's.
    int ListWidth() const;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the box writes the item chosen.
    QRect TextRect(const QStyleOptionComboBox& option) const;
    int OneLineHeight() const;

    TWrapItemDelegate* FDelegate;
};

} // namespace quorbin
