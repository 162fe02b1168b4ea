#pragma once
// What a virtual register remembers between runs, as the rows of its database (RegisterDatabase): a
// row a field, model parameter, table cell or named value, its value as text. To add state: a
// field here and its row in DeviceState.cpp (ScalarRows and TakeStateRow), or a named value; rows
// that no longer name anything are skipped, so older databases still open. The documents are not
// held but read from the database when asked for (DocumentStore).
#include "DocumentStore.h"
#include "Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>

namespace emu {

struct DeviceState {
    std::string serialNumber = "0012345678901234";
    std::string inn;                   // empty until set
    std::int64_t clockOffset = 0;      // seconds between the device clock and the computer's
    std::int32_t sessionNumber = 0;    // the last closed session
    bool sessionOpen = false;
    std::int64_t sessionOpenedAt = 0;  // Unix time on the device clock
    std::int32_t documentNumber = 0;   // the last document
    std::int32_t logicalNumber = 1;
    std::int64_t cashInDrawer = 0;     // ten-thousandths, as amounts cross the driver
    std::map<int, vontel::Value> modelParams;                      // changed from the model's defaults
    std::map<std::tuple<int, int, int>, vontel::Value> tableCells; // (table, row, field) written
    // Named values of topics that need no field of their own ("fn.serial"...), one row each.
    std::map<std::string, vontel::Value> values;
    // The fiscal storage's documents ("fn.doc.<number>.<field>") and the electronic journal's
    // ("ej.doc.<number>").
    DocumentStore documents;
};

// The counters stop at their range as a register's do: a step past it raises CounterOverflow and
// changes nothing; the register answers the operation with its overflow error.
inline constexpr std::int32_t kMaxDocumentNumber = 0x7FFFFFFF;
inline constexpr std::int64_t kMaxCashInDrawer = 0xFFFFFFFFFFFFLL * 100; // six bytes of kopecks
// Sessions travel in two bytes: a register whose last session has this number opens no other.
inline constexpr std::int32_t kMaxSessionNumber = 0xFFFF;
// The answer of a register whose memory is full: no session past the last number, no change that
// would make its database larger than it may be.
inline constexpr vontel::Integer kMemoryFull = 0x14;
class CounterOverflow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The next document's number, now the last one.
std::int32_t NextDocumentNumber(DeviceState& state);
// Cash put in (negative: taken out); the drawer holds 0 to kMaxCashInDrawer.
void AddToDrawer(DeviceState& state, std::int64_t amount);

// The state but its documents as rows: "serial", "param.<n>", "cell.<table>.<row>.<field>",
// "value.<hex of the name>"..., each with its value text.
using StateRow = std::function<void(std::string_view key, std::string_view value)>;
void StateRows(const DeviceState& state, const StateRow& row);
// The rows that make before into now: the new value, or null for a row gone.
using StateChange = std::function<void(std::string_view key, const std::string* value)>;
void StateChanges(const DeviceState& now, const DeviceState& before, const StateChange& change);
// Takes one row into state; null removes what it names. False, and state as it was, when the row
// does not read (a key it does not name is skipped).
bool TakeStateRow(std::string_view key, const std::string* value, DeviceState& state);

// One value as text, "I:18", "T:<hex of UTF-8>"...; used by the state's rows.
std::string ValueToField(const vontel::Value& value);
bool ValueFromField(std::string_view text, vontel::Value& value);
// The bytes of hex text; false for what is no hex.
bool FromHexText(std::string_view hex, std::string& bytes);

} // namespace emu
