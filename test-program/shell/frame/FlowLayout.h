#pragma once
// A row of columns that wraps: an item that does not fit beside the ones before it starts a new row
// below them. Items keep the width they ask for, but those that grow sideways (columns of fields)
// claim only their minimum and share the room left in their row. Pages lay their groups of fields and buttons out in one, so that they reflow to
// the window's width instead of scrolling sideways.
#include <QLayout>
#include <QList>

class QBoxLayout;
class QScrollArea;

namespace quorbin {

class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(QWidget* parent = nullptr);
    ~TFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(FItems.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in rect (or only measures when apply is false); returns the height used.
    int DoLayout(const QRect& rect, bool apply) const;
    int Spacing(Qt::Orientation orientation) const;

    QList<QLayoutItem*> FItems;
};

// Puts the items of the widget's row layout (a QHBoxLayout as Designer made it) into a flow layout
// in its place, in the same order; stretches and spacers at the row's end are dropped.
void FlowRow(QWidget* panel);

// A scroll box whose contents are a row (as Designer made it) reflows instead: the row becomes a
// flow, and the box keeps the size the flow needs at its width, so it scrolls neither way (the page
// around it scrolls when the window is too small).
void FlowScrollBox(QScrollArea* box);

} // namespace quorbin
