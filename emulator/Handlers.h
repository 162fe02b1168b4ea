#pragma once
// How the virtual register answers a method: one function per method, grouped in files by topic
// (StatusHandlers.cpp, TableHandlers.cpp...). To add one:
//   1. write  vontel::Integer ReadThing(Call& c)  in the topic's file: read inputs from c.in,
//      state from c.state, write outputs with c.out.setX(...), call c.changed() when the state
//      changed (it is then saved), return the result code; what the register holds while it runs
//      is c.device.transient() to change, c.device.view() to read;
//   2. add    table.add(MethodId::ReadThing, ReadThing);   to the topic's Register...Handlers.
// A new topic file also gets its Register...Handlers line in Handlers.cpp.
// A method without a handler answers 55 ("not supported").
#include "DeviceState.h"
#include "Register.h"
#include "ResultCodes.h"

#include <array>
#include <functional>
#include <vector>
#include <cstdint>
#include <limits>
#include <string>

namespace emu {

class VirtualRegister;

// Who may call a method: everyone, or only with a valid operator password.
enum class Access : std::uint8_t { Anyone, Operator };

class Call {
public:
    Call(const vontel::Request& request, vontel::Answer& answer, DeviceState& state, VirtualRegister& device)
        : in(request), out(answer), state(state), device(device)
    {
    }
    const vontel::RequestView in;
    vontel::AnswerWriter out;
    DeviceState& state;
    VirtualRegister& device;
    int operatorNumber = 0; // the row of table 2 whose password came with the request; 0 if none
    const void* client = nullptr; // the driver object's link, when several share the register in-process

    void changed() { changed_ = true; }
    bool isChanged() const { return changed_; }
    // What the call does outside the register's database (a file written): done once its change is
    // committed, never for a change refused; false from one answers the call as failed (the register
    // has its change).
    void afterCommit(std::function<bool()> action) { afterCommit_.push_back(std::move(action)); }
    bool committed()
    {
        bool done = true;
        for (auto& action : afterCommit_)
            done = action() && done;
        afterCommit_.clear();
        return done;
    }

private:
    bool changed_ = false;
    std::vector<std::function<bool()>> afterCommit_;
};

using Handler = vontel::Integer (*)(Call&);

class HandlerTable {
public:
    struct Entry {
        Handler handler = nullptr;
        Access access = Access::Operator;
    };
    void add(vontel::MethodId method, Handler handler, Access access = Access::Operator)
    {
        entries_[static_cast<std::size_t>(method)] = Entry{handler, access};
    }
    const Entry& find(vontel::MethodId method) const { return entries_[static_cast<std::size_t>(method)]; }

private:
    std::array<Entry, vontel::kMethodCount> entries_{};
};

// Every handler of the virtual register.
const HandlerTable& Handlers();

void RegisterConnectionHandlers(HandlerTable& table);
void RegisterStatusHandlers(HandlerTable& table);
void RegisterModelHandlers(HandlerTable& table);
void RegisterTableHandlers(HandlerTable& table);
void RegisterDateTimeHandlers(HandlerTable& table);
void RegisterTagHandlers(HandlerTable& table);
void RegisterReceiptHandlers(HandlerTable& table);
void RegisterLegacyReceiptHandlers(HandlerTable& table);
void RegisterCloudHandlers(HandlerTable& table);
void RegisterRegistrationHandlers(HandlerTable& table);
void RegisterExchangeHandlers(HandlerTable& table);
void RegisterPeripheralHandlers(HandlerTable& table);
void RegisterOFDQueueHandlers(HandlerTable& table);
void RegisterRegisterHandlers(HandlerTable& table);
void RegisterFiscalMemoryHandlers(HandlerTable& table);
void RegisterRegionalHandlers(HandlerTable& table);
void RegisterFNStorageHandlers(HandlerTable& table);
void RegisterFNExchangeHandlers(HandlerTable& table);
void RegisterMarkingHandlers(HandlerTable& table);
void RegisterGraphicsHandlers(HandlerTable& table);
void RegisterBarcodeHandlers(HandlerTable& table);
void RegisterSlipHandlers(HandlerTable& table);
void RegisterJournalHandlers(HandlerTable& table);
void RegisterServiceHandlers(HandlerTable& table);
void RegisterPrintHandlers(HandlerTable& table);
void RegisterPaxmoHandlers(HandlerTable& table);
void RegisterDeviceModuleHandlers(HandlerTable& table);
void RegisterFileHandlers(HandlerTable& table);

// The next of numbers counted on, never back (the exports, the readings), so that a caller holding
// an earlier one never takes a later one for its own: after the largest an Integer holds comes 1.
inline vontel::Integer CountOn(vontel::Integer number)
{
    return number == std::numeric_limits<vontel::Integer>::max() ? 1 : number + 1;
}

// A file for the caller's driver to write (ExportTables, FNSaveArchive): its first piece goes in
// the answer's FileData; a file of more pieces (kFileDataPieceSize) is held for GetFileDataPiece
// and the answer says how many there are and which export they belong to.
void GiveFile(Call& c, std::string bytes);

// The refusals of a command the state does not allow: the fiscal storage's, the journal's.
inline constexpr vontel::Integer kFNWrongState = 0x02;
inline constexpr vontel::Integer kJournalState = 0xA4;
// A registration report begun (FNBeginRegistrationReport) is the fiscal storage's open document
// until it is built or cancelled: meanwhile the storage opens and closes no shift and begins no
// other document. 0, or the storage's refusal (kFNWrongState) with why.
vontel::Integer RegistrationReportOpen(Call& c);

// The electronic journal's view of every call: the lines it printed and the document it made.
struct JournalMark {
    std::size_t printed = 0;
    std::int32_t documentNumber = 0;
    int receiptType = 0;
    std::int64_t receiptTotal = 0;
    bool receiptOpen = false;
};
JournalMark MarkJournal(Call& c);
// Where a register kept in stateFile stores the SD card's file of a type (0 loader, 1 firmware).
std::string SDCardFileName(const std::string& stateFile, int fileType);
void RecordJournal(Call& c, const JournalMark& before, vontel::MethodId method, vontel::Integer result);

} // namespace emu
