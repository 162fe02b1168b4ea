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
    const QSize contents(box->fontMetrics().boundingRect(text).width(), box->fontMetrics().height());
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, box).width();
}

void FitComboBoxes(QWidget* page)
{
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        if (box->property("elided").toBool()) continue;
        const int full = LongestItemWidth(box);
        box->setMinimumWidth(full);
        box->view()->setMinimumWidth(full);
    }
}

void FitLongItems(QComboBox* box)
{
    box->setProperty("elided", true);
    // Its own size no longer follows the longest item.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumWidth(ComboWidthFor(box, box->currentText()));
    box->view()->setMinimumWidth(LongestItemWidth(box));
    box->setToolTip(box->currentText());
    QObject::connect(box, &QComboBox::currentTextChanged, box, &QWidget::setToolTip);
}

} // namespace quorbin
