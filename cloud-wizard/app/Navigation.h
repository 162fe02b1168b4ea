#pragma once
// The wizard's pages by index and how far the forward and back buttons move from each.
namespace nimbar {

enum TPageIndex : int {
    kWelcomePage = 0,
    kFindDevicesPage,
    kCurrentDevicePage,
    kComplimentPage,
    kNoSdPage,
    kFinanceServerPage,
    kTechServerPage,
    kAccountChoicePage,
    kAuthAccountPage,
    kMerchantPointsPage,
    kNewMerchantPage,
    kDonePage,
    kPageCount
};

// What the steps depend on.
struct TStepFacts {
    bool hasSdCard = false;
    bool newAccount = false;        // the new-account choice of page 7
    bool addMerchantButton = false; // page 9's "Добавить Торговую точку " asked
    bool merchantListEmpty = false; // the account's merchant points
};

// The forward step of a page whose leave step succeeded; 0 on the last page.
int ForwardStep(int page, const TStepFacts& facts);
// How many pages the back button moves.
int BackStep(int page, const TStepFacts& facts);

} // namespace nimbar
