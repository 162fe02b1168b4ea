/*
 * Lists one factory for each wizard page class, in the order the main window creates its pages,
 * and names the work-type page as the home class. Every factory is an instance of one template
 * that returns a new page as a TParamPage.
 */
#include "WizardPages.h"

#include "fmuConnectDevice.h"
#include "fmuSearchDevice.h"
#include "fmuSelectWorkType.h"
#include "fmuSelectClientType.h"
#include "fmuEnterSerial.h"
#include "fmuOFDParams.h"
#include "fmuUserParams.h"
#include "fmuWorkMode.h"
#include "fmuINN.h"
#include "fmuFiscalizationBefore.h"
#include "fmuFiscalizationInfo.h"
#include "fmuSelectNetType.h"
#include "fmuEthernetParams.h"
#include "fmuRNDISParams.h"
#include "fmuWiFiParams.h"
#include "fmuCheckRNDIS.h"
#include "fmuOFDExchangeState.h"
#include "fmuFinalMessage.h"
#include "fmuSelectPortType.h"
#include "fmuTCPParams.h"
#include "fmuCheckEthernet.h"
#include "fmuBeforeCloseFN.h"
#include "fmuFFD.h"
#include "fmuCloseFN.h"
#include "fmuKKTParamsQ7.h"
#include "fmuOpenRegParamsQ7.h"
#include "fmuCheckStatusBeforeCloseFN.h"
#include "fmuRegParamsQ7.h"
#include "fmuCalculationStateReport.h"
#include "fmuCheckStatusBeforeRegistration.h"
#include "fmuCheckStatusBeforeReRegistration.h"

namespace pellingo {

namespace {

// Returning unique_ptr<Page> as unique_ptr<TParamPage> requires Page to derive from TParamPage and
// to be default-constructible. Each instance matches the PageFactory signature.
template <class Page>
std::unique_ptr<TParamPage> Make()
{
    return std::make_unique<Page>();
}

} // namespace

// The array is a function-local static constexpr, so the returned span stays valid for the whole
// run. It holds 31 factories, and inserting one shifts the position of every later page.
std::span<const PageFactory> WizardPageList()
{
    // Navigation finds a page by its position here.
    static constexpr PageFactory kPages[] = {
        &Make<TfmConnectDevice>,
        &Make<TfmSearchDevice>,
        &Make<TfmSelectWorkType>,
        &Make<TfmSelectClientType>,
        &Make<TfmEnterSerial>,
        &Make<TfmOFDParams>,
        &Make<TfmUserParams>,
        &Make<TfmWorkMode>,
        &Make<TfmINN>,
        &Make<TfmFiscalizationBefore>,
        &Make<TfmFiscalizationInfo>,
        &Make<TfmSelectNetType>,
        &Make<TfmEthernetParams>,
        &Make<TfmRNDISParams>,
        &Make<TfmWiFiParams>,
        &Make<TfmCheckRNDIS>,
        &Make<TfmOFDExchangeState>,
        &Make<TfmFinalMessage>,
        &Make<TfmSelectPortType>,
        &Make<TfmTCPParams>,
        &Make<TfmCheckEthernet>,
        &Make<TfmBeforeCloseFN>,
        &Make<TfmFFD>,
        &Make<TfmCloseFN>,
        &Make<TfmKKTParamsQ7>,
        &Make<TfmOpenRegParamsQ7>,
        &Make<TFmCheckStatusBeforeCloseFN>,
        &Make<TfmRegParamsQ7>,
        &Make<TfmCalculationStateReport>,
        &Make<TFmCheckStatusBeforeRegistration>,
        &Make<TFmCheckStatusBeforeReRegistration>,
    };
    // The array converts to a span of all 31 entries.
    return kPages;
}

// Home is a page class, not a position, so reordering the list does not move it. The window shows
// the first page whose meta-object inherits it.
TParamPageClass HomePageClass() { return &TfmSelectWorkType::staticMetaObject; }

} // namespace pellingo
