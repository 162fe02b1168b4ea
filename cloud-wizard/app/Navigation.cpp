#include "Navigation.h"

#include <span>

namespace nimbar {

namespace {

enum class TWhen { Always, SdCard, NoSdCard, NewAccount, AddButton, MerchantListEmpty };

// The first rule of a page that holds gives its step; a page without one moves 1.
struct TStepRule {
    int page;
    TWhen when;
    int step;
};

constexpr TStepRule kForwardRules[] = {
    {kComplimentPage, TWhen::SdCard, 2},      // a device with an SD card skips the page about its lack
    {kNoSdPage, TWhen::Always, 2},            // no finance server without an SD card
    {kAuthAccountPage, TWhen::NewAccount, 2}, // a new account has no merchant points yet
    {kMerchantPointsPage, TWhen::AddButton, 1},
    {kMerchantPointsPage, TWhen::Always, 2},  // registered: straight to the last page
    {kDonePage, TWhen::Always, 0},
};

constexpr TStepRule kBackRules[] = {
    {kComplimentPage, TWhen::Always, 2}, // the device page set itself up and moved on by itself
    {kFinanceServerPage, TWhen::Always, 2},
    {kTechServerPage, TWhen::NoSdCard, 2},
    {kNewMerchantPage, TWhen::MerchantListEmpty, 2},
};

bool Holds(TWhen when, const TStepFacts& f)
{
    switch (when) {
    case TWhen::Always: return true;
    case TWhen::SdCard: return f.hasSdCard;
    case TWhen::NoSdCard: return !f.hasSdCard;
    case TWhen::NewAccount: return f.newAccount;
    case TWhen::AddButton: return f.addMerchantButton;
    case TWhen::MerchantListEmpty: return f.merchantListEmpty;
    }
    return false;
}

int Step(std::span<const TStepRule> rules, int page, const TStepFacts& facts)
{
    for (const TStepRule& rule : rules)
        if (rule.page == page && Holds(rule.when, facts))
            return rule.step;
    return 1;
}

} // namespace

int ForwardStep(int page, const TStepFacts& facts)
{
    return Step(kForwardRules, page, facts);
}

int BackStep(int page, const TStepFacts& facts)
{
    return Step(kBackRules, page, facts);
}

} // namespace nimbar
