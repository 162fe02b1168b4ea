// The fiscal storage's queue of documents for the OFD: how many wait to be sent, the first of them
// and the exchange status. The count is the state's named value "ofd.unsent" (0 when absent),
// which a test or the state file sets.
#include "FNStorage.h"
#include "Handlers.h"
#include "NamedValues.h"

namespace emu {

namespace {

using vontel::Integer;

Integer FNGetInfoExchangeStatus(Call& c)
{
    const Integer count = FNUnsentCount(c.state);
    c.out.setMessageCount(count);
    // The exchange status bits: a message waits for the OFD while documents are unsent; a test
    // or the state file adds others ("ofd.status") and the reading state ("ofd.messageState").
    c.out.setInfoExchangeStatus((count > 0 ? 0x02 : 0) | IntValue(c.state, "ofd.status"));
    c.out.setMessageState(IntValue(c.state, "ofd.messageState"));
    const std::int32_t first = count > 0 ? c.state.documentNumber - count + 1 : 0;
    c.out.setDocumentNumber(first);
    if (auto d = FindFNDocument(c.state, first)) {
        const vontel::DateAndTime when = vontel::SplitDateTime(vontel::DateFromUnixTime(d->time));
        c.out.setDate(when.date);
        c.out.setTime(when.time);
    }
    return vontel::rc::Ok;
}

} // namespace

void RegisterOFDQueueHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::FNGetInfoExchangeStatus, FNGetInfoExchangeStatus);
}

} // namespace emu
