#pragma once
// A group container: one page per tab of its multi-line tab control. Showing or leaving the group
// reaches the page on the active tab; the operator's tab change leaves the old tab's page
// (UpdateObject) and, after the change, shows the new one (UpdatePage).
//
// A tab's page may be made only when it is first needed: when its sheet is first shown or its page
// is first asked for (TabPage).
#include "Page.h"

#include <functional>
#include <map>

namespace quorbin {

class TPageControl;

class TfmTabbedPage : public TPage {
    Q_OBJECT
public:
    explicit TfmTabbedPage(QWidget* parent = nullptr);

    TPageControl* PageControl() const { return FPageControl; }
    // Adds a tab sheet named sheetName with the caption and puts the page on it, filling it.
    void AddPage(TPage* page, const QString& caption, const QString& sheetName);
    // Adds a tab sheet whose page makePage makes, when first needed, with PlacePage.
    void AddDeferredPage(const QString& caption, const QString& sheetName, std::function<TPage*()> makePage);
    // Puts a page made for a tab on its sheet, filling it (the page's parent is the sheet or none).
    void PlacePage(int index, TPage* page);
    // The page on a tab, on the active tab (made first when it is not yet); nullptr for a tab without one.
    TPage* TabPage(int index) const;
    TPage* ActivePage() const;

    void UpdatePage() override;
    void UpdateObject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPageControl* FPageControl;
    // The makers of the pages not made yet, by sheet.
    mutable std::map<const QWidget*, std::function<TPage*()>> FMakers;
};

} // namespace quorbin
