#pragma once
// The registration run: the parameters written to the device, the fiscal storage's registration or
// re-registration report built, and the result read back for the report.
#include "RegParams.h"

#include <Vontel.h>

namespace pellingo {

// Writes the tables first (an error there leaves them as far as written), then builds the report
// inside a fiscal-storage document that any error cancels before it is raised. The caller
// disconnects.
void WriteRegParams(vontel::Vontel& drv, const TRegParams& params);
// Fills the storage's serial number, the registration document and table 18's values into params;
// disconnects in every case.
void ReadRegistrationResult(vontel::Vontel& drv, TRegParams& params);

} // namespace pellingo
