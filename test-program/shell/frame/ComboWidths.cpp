/*
 * Sets each combo box on a page to the width its longest item needs, measured the way the widget's
 * own style sizes a combo around text, and makes its drop-down list at least that wide.
 * FitComboBoxes asks LongestItemWidth for each box, which asks ComboWidthFor for each item; boxes
 * that report height-for-width are skipped.
 */
#include "ComboWidths.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace quorbin {

namespace {

int LongestItemWidth(const QComboBox* box)
{
    int widest = 0;
    for (int i = 0; i < box->count(); ++i) widest = std::max(widest, ComboWidthFor(box, box->itemText(i)));
    return widest;
}

} // namespace

int ComboWidthFor(const QComboBox* box, const QString& text)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.frame = box->hasFrame();
    option.editable = box->isEditable();
    // The text's bounding width and one line's height are the contents; the style adds the frame,
    // arrow and margins around them.
    const QSize contents(box->fontMetrics().boundingRect(text).width(), box->fontMetrics().height());
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, box).width();
}

void FitComboBoxes(QWidget* page)
{
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        // Such a box shows its chosen item across several lines, so widening it to its longest
        // item is not needed.
        if (box->hasHeightForWidth()) continue; // wraps the item chosen
        const int full = LongestItemWidth(box);
        box->setMinimumWidth(full);
        box->view()->setMinimumWidth(full);
    }
}

} // namespace quorbin
