#pragma once
// Reads of the virtual register's state that several handlers share: effective model parameters,
// table cells with their defaults, operators, the device clock and the mode.
#include "DeviceState.h"
#include "ModelProfile.h"

#include <cstdint>
#include <optional>

namespace emu {

// The parameter's value: the state's override, else the model's; nothing for an unknown number.
std::optional<vontel::Value> ModelParamValue(const DeviceState& state, int number);

// Whether the model has a slip printer (model parameter 20): its tables differ (see Tables).
bool HasSlipPrinter(const DeviceState& state);
// The table as this model has it; nullptr for an unknown number.
const TableSchema* ModelTable(const DeviceState& state, int number);

// The field's value, its default when never written. The caller has checked the coordinates.
vontel::Value CellValue(const DeviceState& state, int table, int row, int field);

// The operator (row of table 2) whose password this is; 0 when none matches.
int OperatorForPassword(const DeviceState& state, std::uint32_t password);

// The device clock as Unix time.
std::int64_t DeviceNow(const DeviceState& state);

// ECRMode: 2 session open under 24 hours, 3 open over 24 hours, 4 session closed.
int EcrMode(const DeviceState& state);
// The mode's and the submode's texts as the register has them (Russian); the driver hands them on
// in the programs' language.
std::string_view EcrModeDescription(int mode);
std::string_view EcrAdvancedModeDescription(int mode);

} // namespace emu
