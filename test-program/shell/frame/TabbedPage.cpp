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
    auto* sheet = new QWidget;
    sheet->setObjectName(sheetName);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    page->setParent(sheet);
    layout->addWidget(page);
    page->setVisible(true);
    FPageControl->AddSheet(sheet, caption);
}

TPage* TfmTabbedPage::TabPage(int index) const
{
    QWidget* sheet = FPageControl->Sheet(index);
    return sheet ? sheet->findChild<TPage*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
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
