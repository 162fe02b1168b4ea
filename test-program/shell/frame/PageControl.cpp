/*
 * Shows a set of sheets in a QStackedWidget under a tab bar that wraps its tabs into several rows,
 * and makes the tabs visible to screen readers. AddSheet appends the sheet to the stack and its
 * caption to the bar together, so a tab's index is always its sheet's index. The bar fits its tabs
 * into rows for its current width and puts the active tab's row lowest. Clicks, arrow keys,
 * Ctrl+Tab and accessibility presses all go through TPageControl::OperatorSelects, which emits
 * Changing with the old index, switches the stack and the bar, then emits Changed.
 */
#include "PageControl.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QVBoxLayout>

namespace quorbin {

// The rows of tabs. Layout is computed for a width: tabs flow left to right into rows; with more
// than one row each row is stretched to the full width and the rows rotate so that the row of the
// active tab is the lowest.
class TMultiLineTabBar : public QWidget {
public:
    // The control is both the parent and the target of operator choices: select and the arrow keys
    // call back into it, so the stack and the signals stay in step with the bar.
    explicit TMultiLineTabBar(TPageControl* control)
        : QWidget(control)
        , m_control(control)
    {
        // TabFocus takes keyboard focus from the Tab key only, so a click on a tab leaves the
        // focus where it was.
        setFocusPolicy(Qt::TabFocus);
        // Hover makes Qt send HoverMove and HoverLeave, which event() turns into repaints so that
        // the hover state set in tabOption follows the mouse.
        setAttribute(Qt::WA_Hover);
        // The height follows the width (the number of rows); the layout asks heightForWidth.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The first caption makes tab 0 current. While the bar is hidden, empty placeholders keep
    // m_rects and m_tabRow as long as m_captions, so tabRect and tabOption can index them before
    // the first layout.
    void add(const QString& caption)
    {
        m_captions.push_back(caption);
        if (m_current < 0) m_current = 0;
        m_widths.push_back(tabSize(caption).width());
        // Tabs added before the bar is shown are laid out once, when it shows.
        if (isVisible()) {
            relayout();
            return;
        }
        m_rects.emplace_back();
        m_tabRow.push_back(0);
        updateGeometry();
    }

    int count() const { return static_cast<int>(m_captions.size()); }
    QString caption(int index) const { return m_captions.at(static_cast<std::size_t>(index)); }
    int current() const { return m_current; }

    // Moves only the bar's selection; SetActivePageIndex changes the stack as well. A focus event
    // is sent only while the bar has the focus, a selection event whenever accessibility is
    // active.
    void setCurrent(int index)
    {
        if (index == m_current) return;
        m_current = index;
        relayout();
        if (QAccessible::isActive()) {
            if (hasFocus()) {
                QAccessibleEvent focus(this, QAccessible::Focus);
                focus.setChild(index);
                QAccessible::updateAccessibility(&focus);
            }
            QAccessibleEvent selection(this, QAccessible::Selection);
            selection.setChild(index);
            QAccessible::updateAccessibility(&selection);
        }
    }

    // The operator's choice, as a click makes it (screen readers press a tab this way too).
    void select(int index) { m_control->OperatorSelects(index); }

    // An index out of range gives an empty rect; the control's paintEvent passes -1 while it has
    // no sheets.
    QRect tabRect(int index) const
    {
        if (index < 0 || index >= count()) return {};
        return m_rects.at(static_cast<std::size_t>(index));
    }
    // Computed from the current width on each call, not from the last layout.
    int rowCount() const { return static_cast<int>(rowsFor(width()).size()); }

    bool hasHeightForWidth() const override { return true; }
    // Never less than one row, even with no tabs; for example 3 rows of 24 pixels ask for 72.
    int heightForWidth(int w) const override { return std::max<int>(1, static_cast<int>(rowsFor(w).size())) * tabHeight(); }
    // Wide enough for all tabs on one line; before the bar has a width, its height is taken for
    // that sum, which is one row.
    QSize sizeHint() const override
    {
        int w = 0;
        for (int i = 0; i < count(); ++i) w += tabWidth(i);
        return {w, heightForWidth(width() > 0 ? width() : w)};
    }
    // The widest tab, one row high. Any narrower width still lays out, because rowsFor gives an
    // over-wide tab a row of its own.
    QSize minimumSizeHint() const override
    {
        int w = 0;
        for (int i = 0; i < count(); ++i) w = std::max(w, tabWidth(i));
        return {w, tabHeight()};
    }

protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }
    void showEvent(QShowEvent*) override { relayout(); }
    // A font or style change makes the cached widths and height wrong; m_tabHeight at 0 makes
    // tabHeight measure again.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            m_widths.clear();
            m_tabHeight = 0;
            for (const QString& caption : m_captions) m_widths.push_back(tabSize(caption).width());
            relayout();
        }
        QWidget::changeEvent(event);
    }

    // The current tab is drawn last, so it lies over any overlap from its neighbours.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            if (i != m_current) painter.drawControl(QStyle::CE_TabBarTab, tabOption(i));
        }
        if (m_current >= 0) painter.drawControl(QStyle::CE_TabBarTab, tabOption(m_current));
    }

    // Only a left click selects. The first tab whose rect holds the point wins, and the choice
    // goes through the control so that Changing and Changed are emitted.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        for (int i = 0; i < count(); ++i) {
            if (m_rects[static_cast<std::size_t>(i)].contains(event->position().toPoint())) {
                select(i);
                return;
            }
        }
    }

    // The arrows move one tab without wrapping; at either end the key passes on to QWidget.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Left && m_current > 0) m_control->OperatorSelects(m_current - 1);
        else if (event->key() == Qt::Key_Right && m_current + 1 < count()) m_control->OperatorSelects(m_current + 1);
        else QWidget::keyPressEvent(event);
    }

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::HoverMove || e->type() == QEvent::HoverLeave) update();
        return QWidget::event(e);
    }

private:
    using Row = std::vector<int>;

    // RoundedNorth describes tabs above their sheets, matching the frame drawn in
    // TPageControl::paintEvent.
    QStyleOptionTab baseOption() const
    {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        return option;
    }

    // The tab's size as the platform's tab bar measures it.
    QSize tabSize(const QString& text) const
    {
        // Text width with the mnemonic shown plus the style's horizontal spacing, font height plus
        // its vertical spacing; sizeFromContents then adds the style's own tab margins.
        QStyleOptionTab option = baseOption();
        option.text = text;
        const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
        const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
        const QSize contents(fontMetrics().size(Qt::TextShowMnemonic, text).width() + hframe,
                             fontMetrics().height() + vframe);
        return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
    }

    // Measured once per caption: the rows are fitted on every layout pass.
    int tabWidth(int index) const { return m_widths.at(static_cast<std::size_t>(index)); }
    // Every tab has the same height, measured once on "X"; it is mutable because const size hints
    // fill it.
    int tabHeight() const
    {
        if (m_tabHeight == 0) m_tabHeight = tabSize(QStringLiteral("X")).height();
        return m_tabHeight;
    }

    // Greedy fit: a tab starts a new row when it would pass w, unless the row is still empty.
    // Widths 50, 60 and 40 at w=100 give [0] and [1,2], since 60+40 is not above 100. With w=0
    // each tab gets its own row; no tabs give no rows.
    std::vector<Row> rowsFor(int w) const
    {
        std::vector<Row> rows;
        int used = 0;
        for (int i = 0; i < count(); ++i) {
            const int tw = tabWidth(i);
            if (rows.empty() || (used + tw > w && !rows.back().empty())) {
                rows.emplace_back();
                used = 0;
            }
            rows.back().push_back(i);
            used += tw;
        }
        return rows;
    }

    // Rebuilds every rect and row number. With more than one row, each row's spare width is shared
    // evenly among its tabs; a single row keeps natural widths.
    void relayout()
    {
        m_rects.assign(m_captions.size(), QRect());
        m_tabRow.assign(m_captions.size(), 0);
        std::vector<Row> rows = rowsFor(width());
        const int h = tabHeight();
        // The row of the active tab goes to the bottom; the rows after it move up first.
        std::size_t activeRow = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (std::find(rows[r].begin(), rows[r].end(), m_current) != rows[r].end()) activeRow = r;
        }
        const std::size_t n = rows.size();
        // With 3 rows and the active tab in row 0, the rows are placed as 1, 2, 0, so the active
        // row sits at y = 2h.
        for (std::size_t shown = 0; shown < n; ++shown) {
            const Row& row = rows[(activeRow + 1 + shown) % n];
            int natural = 0;
            for (int i : row) natural += tabWidth(i);
            const int extra = n > 1 ? std::max(0, width() - natural) : 0;
            int x = 0;
            for (std::size_t k = 0; k < row.size(); ++k) {
                // Width 300 and tabs of 80 and 90: extra is 130, the first tab gets 145 and the
                // last takes 300-145 = 155.
                int tw = tabWidth(row[k]) + extra / static_cast<int>(row.size());
                if (n > 1 && k + 1 == row.size()) tw = width() - x; // the last tab takes the rounding
                m_rects[static_cast<std::size_t>(row[k])] = QRect(x, static_cast<int>(shown) * h, tw, h);
                m_tabRow[static_cast<std::size_t>(row[k])] = static_cast<int>(shown);
                x += tw;
            }
        }
        // updateGeometry only when the number of rows changes, so the layout asks heightForWidth
        // again without doing so on every resize.
        const int rowsNow = std::max<int>(1, static_cast<int>(n));
        if (rowsNow != m_rowsShown) {
            m_rowsShown = rowsNow;
            updateGeometry();
        }
        update();
    }

    // The position comes from geometry: first when the tab starts at x=0, last when it reaches the
    // right edge or is the final tab. The state flags from initFrom are cleared and set again per
    // tab.
    QStyleOptionTab tabOption(int index) const
    {
        QStyleOptionTab option = baseOption();
        option.text = caption(index);
        option.rect = m_rects[static_cast<std::size_t>(index)];
        option.row = m_tabRow[static_cast<std::size_t>(index)];
        const bool first = option.rect.left() == 0;
        const bool last = option.rect.right() >= width() - 1 || index + 1 == count();
        option.position = first && last ? QStyleOptionTab::OnlyOneTab
                          : first       ? QStyleOptionTab::Beginning
                          : last        ? QStyleOptionTab::End
                                        : QStyleOptionTab::Middle;
        option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (index == m_current) {
            option.state |= QStyle::State_Selected;
            if (hasFocus()) option.state |= QStyle::State_HasFocus;
        }
        // Hover is tested from the cursor against this tab's rect, since the bar as a whole only
        // knows that the mouse is over it.
        if (underMouse() && option.rect.contains(mapFromGlobal(QCursor::pos()))) option.state |= QStyle::State_MouseOver;
        return option;
    }

    // m_widths, m_rects and m_tabRow run parallel to m_captions; m_current is -1 until the first
    // tab; m_rowsShown is the row count of the last layout.
    TPageControl* m_control;
    std::vector<QString> m_captions;
    std::vector<int> m_widths;
    mutable int m_tabHeight = 0;
    std::vector<QRect> m_rects;
    std::vector<int> m_tabRow;
    int m_current = -1;
    int m_rowsShown = 1;
};

namespace {

// A tab as screen readers and automation see it: a page tab named by its caption, which pressing
// selects as a click does.
class TAccessibleTab : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The bar is held by a QPointer, so once the bar is gone the tab reports itself invalid
    // instead of reaching it.
    TAccessibleTab(TMultiLineTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    // A tab has no QObject of its own; window and parent are reached through the bar.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = m_bar->current() == m_index;
        state.focused = state.selected && m_bar->hasFocus();
        state.invisible = !m_bar->isVisible();
        return state;
    }
    // Global coordinates, as accessibility clients expect.
    QRect rect() const override
    {
        if (!isValid()) return {};
        const QRect tab = m_bar->tabRect(m_index);
        return QRect(m_bar->mapToGlobal(tab.topLeft()), tab.size());
    }
    // The index is not decremented after a removal, so "a&&b" reads as "a&b": the doubled escape
    // keeps one ampersand.
    QString text(QAccessible::Text type) const override
    {
        if (!isValid() || type != QAccessible::Name) return {};
        // The caption as read: without the mnemonic's "&".
        QString name = m_bar->caption(m_index);
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name[i] == u'&') name.remove(i, 1);
        }
        return name;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessibleInterface* parent() const override { return m_bar ? QAccessible::queryAccessibleInterface(m_bar) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return {pressAction()}; }
    // Pressing selects through the control exactly as a click does.
    void doAction(const QString& name) override
    {
        if (isValid() && name == pressAction()) m_bar->select(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return m_index; }

private:
    QPointer<TMultiLineTabBar> m_bar;
    int m_index;
};

// The tab bar: a page tab list whose children are its tabs.
class TAccessibleTabBar : public QAccessibleWidget {
public:
    explicit TAccessibleTabBar(TMultiLineTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    // Releases the tab interfaces this bar registered in child().
    ~TAccessibleTabBar() override
    {
        for (const QAccessible::Id id : m_tabs) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count(); }
    // Each tab's interface is made on first request, registered with Qt and cached by index, so
    // repeated requests return the same object.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= bar()->count()) return nullptr;
        if (const auto known = m_tabs.find(index); known != m_tabs.end()) return QAccessible::accessibleInterface(*known);
        auto* tab = new TAccessibleTab(bar(), index);
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    // Only a page tab whose parent is this interface is accepted before the cast to
    // TAccessibleTab.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || child->role() != QAccessible::PageTab || child->parent() != this) return -1;
        return static_cast<const TAccessibleTab*>(child)->index();
    }
    // x and y are screen coordinates; they are mapped into the bar before the tabs are tested.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = bar()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < bar()->count(); ++i) {
            if (bar()->tabRect(i).contains(at)) return child(i);
        }
        return nullptr;
    }

private:
    TMultiLineTabBar* bar() const { return static_cast<TMultiLineTabBar*>(widget()); }

    // Mutable because child() is const yet fills the cache.
    mutable QHash<int, QAccessible::Id> m_tabs;
};

// Returning nullptr for any other object leaves Qt's default interfaces in place.
QAccessibleInterface* AccessibleTabBar(const QString& className, QObject* object)
{
    // The bar has no meta-object of its own: it is asked for as a plain widget.
    if (className != QLatin1String("QWidget")) return nullptr;
    auto* bar = dynamic_cast<TMultiLineTabBar*>(object);
    return bar ? new TAccessibleTabBar(bar) : nullptr;
}

} // namespace

TPageControl::TPageControl(QWidget* parent)
    : QWidget(parent)
    , FTabs(new TMultiLineTabBar(this))
    , FStack(new QStackedWidget(this))
{
    // The static initializer installs the factory once per process, when the first control is
    // made.
    static const bool accessible = (QAccessible::installFactory(AccessibleTabBar), true);
    Q_UNUSED(accessible);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FTabs);
    // The stretch gives the stack all the height the tab rows leave.
    layout->addWidget(FStack, 1);
    // Room for the frame painted around the sheets.
    FStack->setContentsMargins(2, 2, 2, 2);
}

TPageControl::~TPageControl() = default;

// Because stack and bar grow together, the returned stack index is also the tab's index.
int TPageControl::AddSheet(QWidget* sheet, const QString& caption)
{
    const int index = FStack->addWidget(sheet);
    FTabs->add(caption);
    return index;
}

int TPageControl::PageCount() const
{
    return FStack->count();
}

QWidget* TPageControl::Sheet(int index) const
{
    return FStack->widget(index);
}

QString TPageControl::Caption(int index) const
{
    return index >= 0 && index < FTabs->count() ? FTabs->caption(index) : QString();
}

int TPageControl::ActivePageIndex() const
{
    return FStack->currentIndex();
}

// Out-of-range indexes are ignored, and no signal is emitted; only OperatorSelects emits them.
void TPageControl::SetActivePageIndex(int index)
{
    if (index < 0 || index >= PageCount()) return;
    FStack->setCurrentIndex(index);
    FTabs->setCurrent(index);
}

QRect TPageControl::TabRect(int index) const
{
    return FTabs->tabRect(index).translated(FTabs->pos());
}

int TPageControl::RowCount() const
{
    return FTabs->rowCount();
}

// Choosing the tab already active does nothing, so neither signal fires.
void TPageControl::OperatorSelects(int index)
{
    const int old = ActivePageIndex();
    if (index == old) return;
    emit Changing(old);
    SetActivePageIndex(index);
    emit Changed(index);
}

void TPageControl::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = FStack->geometry();
    frame.shape = QTabBar::RoundedNorth;
    // The active tab's rect in the control's coordinates lets the style join the frame to the
    // selected tab.
    frame.tabBarRect = FTabs->tabRect(ActivePageIndex()).translated(FTabs->pos());
    frame.tabBarSize = FTabs->size();
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

// Only with more than one sheet. Ctrl+Tab wraps forward, so with 5 sheets 4 goes to 0;
// Ctrl+Shift+Backtab wraps back, (0+5-1)%5 = 4.
void TPageControl::keyPressEvent(QKeyEvent* event)
{
    const int count = PageCount();
    if (count > 1 && event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        OperatorSelects((ActivePageIndex() + 1) % count);
        return;
    }
    if (count > 1 && event->key() == Qt::Key_Backtab && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
        OperatorSelects((ActivePageIndex() + count - 1) % count);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorbin

#include "moc_PageControl.cpp"
