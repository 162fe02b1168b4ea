#pragma once
// A group container: one page per tab of its multi-line tab control. Showing or leaving the group
// reaches the page on the active tab; the operator's tab change leaves the old tab's page
// (UpdateObject) and, after the change, shows the new one (UpdatePage).
#include "Page.h"

namespace quorbin {

class TPageControl;

class TfmTabbedPage : public TPage {
    Q_OBJECT
public:
    explicit TfmTabbedPage(QWidget* parent = nullptr);

    TPageControl* PageControl() const { return FPageControl; }
    // Adds a tab sheet named sheetName with the caption and puts the page on it, filling it.
    void AddPage(TPage* page, const QString& caption, const QString& sheetName);
    // The page on a tab, on the active tab; nullptr for a tab without one.
    TPage* TabPage(int index) const;
    TPage* ActivePage() const;

    void UpdatePage() override;
    void UpdateObject() override;

private:
    TPageControl* FPageControl;
};

} // namespace quorbin
