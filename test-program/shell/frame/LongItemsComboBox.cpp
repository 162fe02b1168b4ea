#include "LongItemsComboBox.h"

#include "ComboWidths.h"

#include <QAbstractItemView>
#include <QListView>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>
#include <climits>

namespace quorbin {

// The list's items wrapped at the width the list opens with: a list view gives its delegate no
// width to wrap in when it asks for the items' sizes.
class TWrapItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void SetWidth(int width) { FWidth = width; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem wrapped(option);
        wrapped.features |= QStyleOptionViewItem::WrapText;
        wrapped.rect = QRect(0, 0, FWidth, 1);
        return QStyledItemDelegate::sizeHint(wrapped, index);
    }

private:
    int FWidth = INT_MAX / 2;
};

namespace {

// What the list adds around an item's text: its frame and a scroll bar.
int ListChrome(const QAbstractItemView* view)
{
    return 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
}

} // namespace

TLongItemsComboBox::TLongItemsComboBox(QWidget* parent)
    : QComboBox(parent)
    , FDelegate(new TWrapItemDelegate(this))
{
    // As high as the item chosen needs at the width given (a combo box is otherwise fixed in height).
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setItemDelegate(FDelegate);
    if (auto* list = qobject_cast<QListView*>(view())) list->setWordWrap(true);
    // Where one wrapped item ends and the next begins.
    view()->setAlternatingRowColors(true);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        updateGeometry();
        update();
    });
}

int TLongItemsComboBox::OneLineHeight() const
{
    return QComboBox::sizeHint().height();
}

// Its width is the page's to give, not the longest item's.
QSize TLongItemsComboBox::sizeHint() const
{
    const int width = count() > 0 ? ComboWidthFor(this, itemText(0)) : QComboBox::sizeHint().width();
    return {width, OneLineHeight()};
}

QSize TLongItemsComboBox::minimumSizeHint() const
{
    return sizeHint();
}

QRect TLongItemsComboBox::TextRect(const QStyleOptionComboBox& option) const
{
    // As the style writes a box's label.
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).adjusted(1, 0, -1, 0);
}

int TLongItemsComboBox::heightForWidth(int width) const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, width, OneLineHeight());
    const QRect text = TextRect(option);
    const QFontMetrics fm = fontMetrics();
    const int lines = fm.boundingRect(QRect(0, 0, std::max(1, text.width()), INT_MAX / 2), Qt::TextWordWrap, currentText()).height();
    return OneLineHeight() + std::max(0, lines - fm.height());
}

int TLongItemsComboBox::ListWidth() const
{
    const QFontMetrics fm = view()->fontMetrics();
    int longest = 0;
    for (int i = 0; i < count(); ++i) longest = std::max(longest, fm.horizontalAdvance(itemText(i)));
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // The list's own frame around the view.
    const auto* frame = qobject_cast<const QFrame*>(view()->parentWidget());
    const int outside = frame ? 2 * frame->frameWidth() : 0;
    const int screenWidth = screen() ? screen()->availableGeometry().width() - outside : longest;
    return std::max(width(), std::min(longest + margin + ListChrome(view()), screenWidth));
}

void TLongItemsComboBox::showPopup()
{
    const int width = ListWidth();
    FDelegate->SetWidth(width - ListChrome(view()));
    view()->setMinimumWidth(width);
    view()->setMaximumWidth(width);
    // The items' heights for that width.
    view()->doItemsLayout();
    QComboBox::showPopup();
}

void TLongItemsComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QString text = option.currentText;
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    style()->drawItemText(&painter, TextRect(option),
                          QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextWordWrap,
                          palette(), isEnabled(), text);
}

} // namespace quorbin

#include "moc_LongItemsComboBox.cpp"
