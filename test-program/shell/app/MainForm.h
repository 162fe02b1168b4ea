#pragma once
// Quorbin's main window: the list of groups, the page area and the result panel.
#include "BaseForm.h"
#include "Page.h"
#include "PageList.h"
#include "PageNotifier.h"

#include <QElapsedTimer>

#include <memory>
#include <span>

namespace Ui {
class TfmMain;
}

class QListWidget;

namespace quorbin {

class TfmTabbedPage;

// The settings key of the window and of the pages' controls.
inline constexpr char kParamsKey[] = "\\SOFTWARE\\Lorvik\\Tests\\Vontel\\A4\\Param";

class TfmMain : public common::TBaseForm {
    Q_OBJECT
public:
    // Builds the window with the pages of groups, loads the saved state and shows the driver's
    // password (creating the driver object).
    explicit TfmMain(std::span<const TPageGroup> groups = PageGroups(), QWidget* parent = nullptr);
    // Saves the state, frees the pages, the driver object and the slip parameter store.
    ~TfmMain() override;

    // Shows a page: the one shown is left (UpdateObject), the new one shown (UpdatePage).
    void ShowPage(TPage* Page);
    TPage* ShownPage() const { return FPage; }
    TPages& Pages() const { return *FPages; }
    // The list item's page (a group container or a single page).
    TPage* GroupPage(int index) const;
    QListWidget* ListBox() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Refused while a page operation runs: the pages and the driver must outlive it.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreatePages(std::span<const TPageGroup> groups);
    // Makes a tab's page on first need, as if it had been made with the window: its one-time set-up,
    // then its stored values.
    TPage* MakeTabPage(const TPageEntry& entry, TfmTabbedPage* container, int tab);
    void LoadParams();
    // Loads the stored values of a page made after the window loaded its own.
    void LoadPageParams(TPage* page);
    void SaveParams();
    void PageChanged(TChangeType ChangeType) noexcept;
    void UpdateListMaxWidth();
    void ShowPassword();
    void ShowSelectedGroup();
    void SetPassword(int password);
    void ShowDriverProperties();
    void ChooseLanguage(const char* language);
    void ShowAbout();
    void MailDevelopers();

    std::unique_ptr<Ui::TfmMain> FUi;
    TPage* FPage = nullptr;
    std::unique_ptr<TPages> FPages;
    QElapsedTimer FTickCount;
    int FOperations = 0; // page operations started and not yet stopped
    int FListMaxWidth;
    int FListFitWidth = 0; // the longest group name's width
    bool FInitialized = false;  // pages made from now on get Initialize as they are made
    bool FParamsLoaded = false; // the window's stored values are loaded
};

} // namespace quorbin
