/*
 * Lays one tab control over the whole group page and ties its operator tab changes to the pages on
 * the tabs. Each tab gets an empty sheet with a layout. Its page is either placed at once or made
 * later by a stored maker. TabPage is the single point that finds a sheet's page or runs its
 * maker. A sheet's first Show event and any request for the page (the active page on
 * UpdatePage/UpdateObject, or the old and new tab on a change) both go through TabPage.
 */
#include "TabbedPage.h"

#include "Application.h"
#include "PageControl.h"

#include <QVBoxLayout>

namespace quorbin {

TfmTabbedPage::TfmTabbedPage(QWidget* parent)
    : TPage(parent)
    , FPageControl(new TPageControl(this))
{
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPageControl);
    // The old tab's page stores its controls before the switch; asking TabPage may make a deferred
    // page that was never shown.
    connect(FPageControl, &TPageControl::Changing, this, [this](int oldIndex) {
        common::Guarded([&] {
            if (TPage* page = TabPage(oldIndex)) page->UpdateObject();
        });
    });
    connect(FPageControl, &TPageControl::Changed, this, [this](int newIndex) {
        common::Guarded([&] {
            if (TPage* page = TabPage(newIndex)) page->UpdatePage();
        });
    });
}

void TfmTabbedPage::AddPage(TPage* page, const QString& caption, const QString& sheetName)
{
    // Parentless until it is on the tab control: a sheet made inside the group takes the group's
    // size rules, and its page comes out squeezed.
    auto* sheet = new QWidget;
    sheet->setObjectName(sheetName);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    const int index = FPageControl->AddSheet(sheet, caption);
    // A null page leaves the sheet empty, for AddDeferredPage to fill later.
    if (page) PlacePage(index, page);
}

void TfmTabbedPage::AddDeferredPage(const QString& caption, const QString& sheetName, std::function<TPage*()> makePage)
{
    AddPage(nullptr, caption, sheetName);
    // AddSheet appends, so the last sheet is the one just added.
    QWidget* sheet = FPageControl->Sheet(FPageControl->PageCount() - 1);
    FMakers.emplace(sheet, std::move(makePage));
    // The sheet's first Show event makes its page through eventFilter.
    sheet->installEventFilter(this);
}

void TfmTabbedPage::PlacePage(int index, TPage* page)
{
    QWidget* sheet = FPageControl->Sheet(index);
    if (!sheet || !page) return;
    // Reparented only when needed; a page already made inside the sheet keeps its parent.
    if (page->parentWidget() != sheet) page->setParent(sheet);
    sheet->layout()->addWidget(page);
    page->setVisible(true);
}

TPage* TfmTabbedPage::TabPage(int index) const
{
    QWidget* sheet = FPageControl->Sheet(index);
    if (!sheet) return nullptr;
    // A page already on the sheet is found first, so a maker runs only while no page is there.
    if (auto* page = sheet->findChild<TPage*>(QString(), Qt::FindDirectChildrenOnly)) return page;
    const auto maker = FMakers.find(sheet);
    if (maker == FMakers.end()) return nullptr;
    // Taken out first: the page's own showing asks for it again while it is being made.
    const std::function<TPage*()> make = std::move(maker->second);
    FMakers.erase(maker);
    // const_cast because TabPage is const; the filter has done its work once the maker is gone.
    sheet->removeEventFilter(const_cast<TfmTabbedPage*>(this));
    // The page comes back as make returns it. A later lookup finds it only if the maker put it on
    // the sheet, for example with PlacePage.
    return make();
}

bool TfmTabbedPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        // Finds the tab index of the shown sheet by a linear search over the tabs.
        for (int i = 0; i < FPageControl->PageCount(); ++i) {
            if (FPageControl->Sheet(i) == watched) {
                // Called for its effect: it makes the deferred page; an error while making it is
                // caught by common::Guarded.
                common::Guarded([&] { TabPage(i); });
                break;
            }
        }
    }
    return TPage::eventFilter(watched, event);
}

TPage* TfmTabbedPage::ActivePage() const
{
    return TabPage(FPageControl->ActivePageIndex());
}

void TfmTabbedPage::UpdatePage()
{
    if (TPage* page = ActivePage()) page->UpdatePage();
}

void TfmTabbedPage::UpdateObject()
{
    if (TPage* page = ActivePage()) page->UpdateObject();
}

} // namespace quorbin

#include "moc_TabbedPage.cpp"
