/*
 * Lays out a page's items left to right in rows that wrap at the available width, and turns rows
 * and scroll boxes made in Designer into such flows. DoLayout is the one pass behind both
 * heightForWidth, which only measures, and setGeometry, which places, so the height reported and
 * the geometry applied come from the same row breaks. FlowRow moves a QHBoxLayout's items into a
 * new TFlowLayout. FlowScrollBox does that to a scroll area's contents and attaches a fitter that
 * re-sizes the box whenever the box is resized or its contents ask for a new layout.
 */
#include "FlowLayout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace quorbin {

namespace {

bool Grows(const QLayoutItem* item)
{
    return item->expandingDirections() & Qt::Horizontal;
}

// The width an item claims in its row: what it asks for, or, when it grows, only its minimum
// (room left in the row is shared among the growing items after).
int Claim(const QLayoutItem* item)
{
    // The larger of hint and minimum, so a hint below the minimum never squeezes an item: hint 80
    // and minimum 100 claim 100, while a growing item with minimum 60 claims 60.
    return Grows(item) ? item->minimumSize().width() : std::max(item->sizeHint().width(), item->minimumSize().width());
}

} // namespace

TFlowLayout::TFlowLayout(QWidget* parent) : QLayout(parent) {}

// The layout owns its items: each one is taken out and deleted until takeAt(0) returns nullptr for
// the empty list.
TFlowLayout::~TFlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void TFlowLayout::addItem(QLayoutItem* item)
{
    // A nested layout without a parent is adopted here; FlowRow clears the parents of the layouts
    // it moves, so they arrive this way.
    if (QLayout* inner = item->layout(); inner && !inner->parent()) addChildLayout(inner);
    FItems.append(item);
}

QLayoutItem* TFlowLayout::itemAt(int index) const
{
    // An index out of range gives nullptr, which QLayout's own iteration and the destructor's loop
    // rely on to stop.
    return index >= 0 && index < FItems.size() ? FItems.at(index) : nullptr;
}

QLayoutItem* TFlowLayout::takeAt(int index)
{
    return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr;
}

int TFlowLayout::heightForWidth(int width) const
{
    // Only measures; the rect's zero height does not matter, because DoLayout stacks rows down
    // from the top and returns the height it used.
    return DoLayout(QRect(0, 0, width, 0), false);
}

QSize TFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : FItems) {
        if (item->isEmpty()) continue;
        // In the narrowest case each item sits alone in its row, so the minimum is the widest
        // claim and the tallest minimum height, not a sum: claims 100 and 150 with heights 20 and
        // 30 give 150×30 plus margins.
        size = size.expandedTo(QSize(Claim(item), item->minimumSize().height()));
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const
{
    // All in one row.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : FItems) {
        if (item->isEmpty()) continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    // n shown items have n−1 gaps: widths 50, 60 and 70 with spacing 6 give 192 plus margins; no
    // items give no gap.
    return QSize(width + std::max(shown - 1, 0) * Spacing(Qt::Horizontal) + m.left() + m.right(),
                 height + m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect& rect)
{
    // The base stores the rect so that geometry() reports it.
    QLayout::setGeometry(rect);
    DoLayout(rect, true);
}

int TFlowLayout::Spacing(Qt::Orientation orientation) const
{
    // A spacing set with setSpacing wins (FlowRow copies the old row's); a negative value means
    // unset, and then the style's metric for the parent widget applies, or 6 px without a parent.
    if (spacing() >= 0) return spacing();
    const QWidget* parent = parentWidget();
    if (!parent) return 6;
    return parent->style()->pixelMetric(orientation == Qt::Horizontal ? QStyle::PM_LayoutHorizontalSpacing
                                                                       : QStyle::PM_LayoutVerticalSpacing,
                                        nullptr, parent);
}

int TFlowLayout::DoLayout(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // A style may report a negative spacing, so it is clamped to zero.
    const int hSpace = std::max(Spacing(Qt::Horizontal), 0);
    const int vSpace = std::max(Spacing(Qt::Vertical), 0);
    QList<QLayoutItem*> shown;
    // Hidden items take neither room nor spacing.
    for (QLayoutItem* item : FItems)
        if (!item->isEmpty()) shown.append(item);

    int y = area.top();
    qsizetype first = 0;
    while (first < shown.size()) {
        // The row: as many items as fit, at least one.
        int used = Claim(shown[first]);
        qsizetype end = first + 1;
        // With area 300, spacing 6 and three claims of 100, the totals are 100, 206 and then 312,
        // which is over 300, so two items fit and the third starts the next row.
        while (end < shown.size() && used + hSpace + Claim(shown[end]) <= area.width()) {
            used += hSpace + Claim(shown[end]);
            ++end;
        }
        int rowHeight = 0;
        int growers = 0;
        for (qsizetype i = first; i < end; ++i) {
            if (Grows(shown[i])) ++growers;
        }
        const int spare = std::max(area.width() - used, 0);
        int x = area.left();
        int given = 0;
        for (qsizetype i = first; i < end; ++i) {
            QLayoutItem* item = shown[i];
            int width = Claim(item);
            if (growers > 0 && Grows(item)) {
                // The spare room is split evenly, and the first spare % growers growers get one
                // pixel more so that all of it is used: 10 over 3 growers gives 4, 3, 3.
                const int share = spare / growers + (given < spare % growers ? 1 : 0);
                ++given;
                width += share;
            }
            // No item is wider than the area unless its minimum is wider; then the minimum is kept
            // and the item runs past the right edge.
            width = std::min(width, std::max(area.width(), item->minimumSize().width()));
            // Height-for-width items, such as a wrapping combo box, get their height at the width
            // given; the row is as tall as its tallest item.
            const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, height);
            if (apply) item->setGeometry(QRect(x, y, width, height));
            x += width + hSpace;
        }
        y += rowHeight;
        first = end;
        // Vertical spacing goes only between rows, not after the last.
        if (first < shown.size()) y += vSpace;
    }
    // Counted from the rect's top, so the top margin is included, plus the bottom margin; with no
    // shown items the result is the two margins alone.
    return y - rect.top() + contentsMargins().bottom();
}

void FlowRow(QWidget* panel)
{
    // Only a QHBoxLayout is converted; any other layout is left as it is.
    auto* row = qobject_cast<QHBoxLayout*>(panel->layout());
    if (!row) return;
    const QMargins margins = row->contentsMargins();
    const int spacing = row->spacing();
    QList<QLayoutItem*> items;
    while (QLayoutItem* item = row->takeAt(0)) items.append(item);
    // Trailing stretch: the flow leaves its spare room at the row's end anyway.
    while (!items.isEmpty() && items.last()->spacerItem()) delete items.takeLast();
    // A nested layout is the old row's child; it moves to the flow with its item.
    for (QLayoutItem* item : items)
        if (QLayout* inner = item->layout()) inner->setParent(nullptr);
    // A widget holds only one layout, so the row must go before the flow is made on the panel; its
    // items were already taken out and are not freed with it.
    delete row;
    auto* flow = new TFlowLayout(panel);
    flow->setContentsMargins(margins);
    flow->setSpacing(spacing);
    for (QLayoutItem* item : items) flow->addItem(item);
}

namespace {

// Keeps the box as large as its flowing contents need at the box's width.
class TScrollBoxFitter : public QObject {
public:
    explicit TScrollBoxFitter(QScrollArea* box) : QObject(box), FBox(box)
    {
        box->installEventFilter(this);
        box->widget()->installEventFilter(this);
    }

    void Fit()
    {
        QWidget* contents = FBox->widget();
        if (!contents) return;
        const int frame = 2 * FBox->frameWidth();
        // The box's inside width, without its frame on both sides, but no narrower than the
        // contents' minimum.
        const int width = std::max(FBox->width() - frame, contents->minimumSizeHint().width());
        const int height = contents->hasHeightForWidth() ? contents->heightForWidth(width) : contents->sizeHint().height();
        // The minimum height is the flow's height at that width plus the frame, so the box never
        // has to scroll: rows 60 tall with a frame of 1 give 62.
        FBox->setMinimumSize(contents->minimumSizeHint().width() + frame, std::max(height, 0) + frame);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the box (the parent) and its contents are watched. The type comes first: the filter
        // also sees the events of a box being destroyed, when it is no longer a scroll area.
        const bool box = watched == parent();
        // A resize of the box changes the width to flow in; a layout request from the contents
        // means their items changed. Returning false lets each event go on.
        if ((box && event->type() == QEvent::Resize) || (!box && event->type() == QEvent::LayoutRequest))
            Fit();
        return false;
    }

private:
    QScrollArea* FBox;
};

} // namespace

void FlowScrollBox(QScrollArea* box)
{
    QWidget* contents = box->widget();
    // The box is left unchanged unless it has contents laid out in a row.
    if (!contents || !qobject_cast<QHBoxLayout*>(contents->layout())) return;
    FlowRow(contents);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Minimum vertically: the box may grow past the height the fitter sets, but not shrink below
    // it.
    box->setSizePolicy(box->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    (new TScrollBoxFitter(box))->Fit();
}

} // namespace quorbin
