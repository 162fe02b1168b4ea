/*
 * Holds the fixed table of the wizard's pages, one entry per TPageIndex, each with object name,
 * caption and factory. A compile-time check proves the entries run in index order. The window
 * walks WizardPageList to build its pages. PageTitle cuts a translated caption down to the
 * window's title.
 */
#include "WizardPages.h"

#include "pages/AccountChoicePage.h"
#include "pages/AuthAccountPage.h"
#include "pages/ComplimentPage.h"
#include "pages/CurrentDevicePage.h"
#include "pages/DonePage.h"
#include "pages/FinanceServerPage.h"
#include "pages/FindDevicesPage.h"
#include "pages/MerchantPointsPage.h"
#include "pages/NewMerchantPage.h"
#include "pages/NoSdPage.h"
#include "pages/TechServerPage.h"
#include "pages/WelcomePage.h"

namespace nimbar {

namespace {

// Returns the text unchanged. It only marks the caption for the translation catalogue; GetResQ
// translates it where it is shown.
constexpr const char* tr_noop(const char* text) { return text; }

// One instantiation per page type lets the table hold plain function pointers.
template <class Page>
std::unique_ptr<TWizardPage> Make(TWizardHost& host)
{
    return std::make_unique<Page>(host);
}

constexpr TPageInfo kPages[] = {
    {kWelcomePage, "tsWelcome", tr_noop(" Добро пожаловать!"), &Make<TWelcomePage>},
    {kFindDevicesPage, "tsFindDevices", tr_noop("Поиск оборудования"), &Make<TFindDevicesPage>},
    {kCurrentDevicePage, "tsCurrentDevice", tr_noop("Настройка оборудования"), &Make<TCurrentDevicePage>},
    {kComplimentPage, "tsCompliment", tr_noop("Настройка функций"), &Make<TComplimentPage>},
    {kNoSdPage, "tsNoSD", tr_noop("Настройка функций: нет SD карты"), &Make<TNoSdPage>},
    {kFinanceServerPage, "tsSetFinanceServer", tr_noop("Настройка функций: Финансовый сервер"), &Make<TFinanceServerPage>},
    {kTechServerPage, "tsSetTechServer", tr_noop("Настройка функций: Технический сервер"), &Make<TTechServerPage>},
    {kAccountChoicePage, "tsConnectToTessorix", tr_noop("Настройки личного кабинета"), &Make<TAccountChoicePage>},
    {kAuthAccountPage, "tsAuthAccount", tr_noop("Настройка личного кабинета: Авторизация"), &Make<TAuthAccountPage>},
    {kMerchantPointsPage, "tsMerchantPoints", tr_noop("Настройка личного кабинета: Выберите торговую точку"),
     &Make<TMerchantPointsPage>},
    {kNewMerchantPage, "tsNewMerchant", tr_noop("Настройка личного кабинета: Создание торговой точки"),
     &Make<TNewMerchantPage>},
    {kDonePage, "tsOut", tr_noop("Успешное подключение"), &Make<TDonePage>},
};

constexpr bool InIndexOrder()
{
    int expected = 0;
    for (const TPageInfo& page : kPages)
        if (page.index != expected++)
            return false;
    // This also demands exactly kPageCount entries, so an index added to the enum without a table
    // entry fails to compile.
    return expected == kPageCount;
}
static_assert(InIndexOrder(), "the page list follows TPageIndex");

} // namespace

std::span<const TPageInfo> WizardPageList()
{
    return kPages;
}

QString PageTitle(const QString& caption)
{
    const qsizetype colon = caption.indexOf(u':');
    // For example, a caption "A: B" gives "A", and a caption without a colon is kept whole.
    return colon < 0 ? caption : caption.left(colon);
}

} // namespace nimbar
