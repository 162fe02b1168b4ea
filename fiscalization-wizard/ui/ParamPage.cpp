/*
 * Keeps each page's owner pointer and the owner's list in step. AttachPage and DetachPage are the
 * only places either changes, and both SetOwner and the page destructor go through them.
 */
#include "ParamPage.h"

#include <algorithm>

namespace pellingo {

TParamPage::TParamPage(QWidget* parent) : QWidget(parent) { resize(kDesignWidth, kDesignHeight); }

// Leaving the list here means the list never holds a freed page.
TParamPage::~TParamPage() { SetOwner(nullptr); }

void TParamPage::SetOwner(TParamPages* owner)
{
    // Passing the current owner again detaches the page and appends it at the end, which changes
    // its index.
    if (FOwner) FOwner->DetachPage(this);
    if (owner) owner->AttachPage(this);
}

int TParamPage::Index() const { return FOwner ? FOwner->IndexOfPage(this) : -1; }

// Each delete removes the front page from FList through its destructor, so this loop shrinks the
// list until it is empty, where a range loop would be invalidated.
TParamPages::~TParamPages()
{
    while (!FList.empty()) delete FList.front();
}

int TParamPages::IndexOfPage(const TParamPage* page) const
{
    const auto it = std::find(FList.begin(), FList.end(), page);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

int TParamPages::PageIndexByTag(int tag) const
{
    for (std::size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->Tag == tag) return static_cast<int>(i);
    return -1;
}

void TParamPages::CloseEvent()
{
    for (TParamPage* page : FList) page->CloseEvent();
}

void TParamPages::UpdatePage()
{
    for (TParamPage* page : FList) page->UpdatePage();
}

void TParamPages::UpdateObject()
{
    for (TParamPage* page : FList) page->UpdateObject();
}

void TParamPages::AttachPage(TParamPage* page)
{
    FList.push_back(page);
    page->FOwner = this;
}

void TParamPages::DetachPage(TParamPage* page)
{
    page->FOwner = nullptr;
    // Remove and erase drop every entry equal to page.
    FList.erase(std::remove(FList.begin(), FList.end(), page), FList.end());
}

} // namespace pellingo

#include "moc_ParamPage.cpp"
