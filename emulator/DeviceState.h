#pragma once
// What a virtual register remembers between runs. Each call that changed it appends its changed
// lines to the state file; read back when the register opens and whenever another process changed
// the file (RegisterFiles). To add state: a field here and its line in DeviceState.cpp (ScalarLines
// and TakeLine, or a named value); unknown lines are skipped so older files still load. The documents are not in the state file but in the documents file
// beside it (DocumentStore), which the state file names by its length and hash.
#include "DocumentStore.h"
#include "Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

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
    // Named values of topics that need no field of their own ("fn.serial"...), one state line each.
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
// would make the state file larger than it may be.
inline constexpr vontel::Integer kMemoryFull = 0x14;
class CounterOverflow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The next document's number, now the last one.
std::int32_t NextDocumentNumber(DeviceState& state);
// Cash put in (negative: taken out); the drawer holds 0 to kMaxCashInDrawer.
void AddToDrawer(DeviceState& state, std::int64_t amount);

// The state file's text, written anew: version 4. A register appends its changes after it, each
// call's as a section of changed lines ("key=value", "-key" for one removed) ending as the file does,
// with "end=<bytes of the section before that line>"; a section without its end line is a write that
// did not finish, and is not read. Versions 1 and 2 held the documents too, and load with them taken
// into the document store, to be written to the documents file at the next write.
std::string SaveState(const DeviceState& state);
// Where the sections of a state file end, and what each names of the documents file.
struct StateLayout {
    struct Section {
        std::uint64_t end = 0;
        DocumentStore::FileMark documents;
    };
    std::vector<Section> sections; // the first is the state written whole
    std::uint64_t complete = 0;     // the end of the last whole section: what is past it did not finish
};
// False (state left with what was read so far) when the text is not a state file.
bool LoadState(std::string_view text, DeviceState& state, StateLayout* layout = nullptr);
// The lines of a change section that make before into now, without its end line; empty when the
// two are alike but for their documents.
std::string StateChanges(const DeviceState& now, const DeviceState& before);
// Takes the whole change sections at the start of text into state (their documents lines set the
// mark only), and adds them to layout, offset by where text starts in the file; the bytes taken, or
// nullopt when one does not read. What follows them is a section that did not finish.
std::optional<std::size_t> ApplyStateChanges(std::string_view text, DeviceState& state, StateLayout* layout = nullptr,
                                             std::uint64_t offset = 0);
// The bytes of the whole sections at the start of text (sections of changes).
std::size_t CompleteSections(std::string_view text);
// A section of changes: the lines, the documents file's mark when it changed, the end line.
std::string ChangeSection(std::string lines, const DocumentStore::FileMark* documents);

// The documents file: this header, then one record a line, "<hex of the key>=<value field>"; a
// later record of a key replaces an earlier one. The state file says how many of its bytes are
// the state's: more are an append that was under way, fewer a file cut short.
inline constexpr std::string_view kDocumentsHeader = "# Lorvik virtual register documents\n";
std::string DocumentRecord(std::string_view key, const vontel::Value& value);
// One record without its line end: its key and value; false when it does not read.
bool ParseDocumentRecord(std::string_view record, std::string& key, vontel::Value& value);
// The documents from the text of the file's first state.documents.file().bytes bytes (text holds
// no more); false when they are fewer, differ from what the state file says, or do not read.
bool LoadDocuments(std::string_view text, DeviceState& state);
// Both files written anew, as a register that starts them writes them.
struct StateFiles {
    std::string state;
    std::string documents;
};
StateFiles SaveStateFiles(DeviceState state);

// One value as text, "I:18", "T:<hex of UTF-8>"...; used by the state file.
std::string ValueToField(const vontel::Value& value);
bool ValueFromField(std::string_view text, vontel::Value& value);

} // namespace emu
