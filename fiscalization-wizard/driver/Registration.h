#pragma once
// The registration run: the parameters written to the device, the fiscal storage's registration or
// re-registration report built, and the result read back for the report.
#include "RegParams.h"

#include <Vontel.h>

#include <cstdint>
#include <optional>

namespace pellingo {

// What the fiscal storage holds of its last registration. The family that takes the extended work
// mode and the agent sign as tags of the registration document keeps them only there.
struct TFNRegistration {
    std::uint8_t TaxSystem = 0;
    std::uint8_t WorkMode = 0;
    std::uint8_t WorkModeEx = 0;
    int DocNumber = 0; // of the registration document
};
// Empty when the storage tells no registration (FNGetFiscalizationResult not 0).
std::optional<TFNRegistration> ReadFNRegistration(vontel::Vontel& drv);
// The agent sign (tag 1057) among the records of the registration document docNumber: 0 when the
// document has none, empty when its records cannot be read.
std::optional<std::uint8_t> ReadAgentSign(vontel::Vontel& drv, int docNumber);

// Writes the tables first (an error there leaves them as far as written), then builds the report
// inside a fiscal-storage document that any error cancels before it is raised. The caller
// disconnects.
void WriteRegParams(vontel::Vontel& drv, const TRegParams& params);
// Fills the storage's serial number, the registration document and table 18's values into params;
// disconnects in every case.
void ReadRegistrationResult(vontel::Vontel& drv, TRegParams& params);

} // namespace pellingo
