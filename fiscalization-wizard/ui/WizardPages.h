#pragma once
// The wizard's pages, in the order the main window creates them.
#include "ParamPage.h"

#include <memory>
#include <span>

namespace pellingo {

using PageFactory = std::unique_ptr<TParamPage> (*)();

std::span<const PageFactory> WizardPageList();
// The hub that Home and the end of every work type lead to: the work-type page.
TParamPageClass HomePageClass();

} // namespace pellingo
