// The fiscal storage's queue of documents for the OFD: how many wait to be sent. The count is the
// state's named value "ofd.unsent" (0 when absent), which a test or the state file sets.
#include "Handlers.h"

namespace emu {

namespace {

using vontel::Integer;

Integer FNGetInfoExchangeStatus(Call& c)
{
    auto it = c.state.values.find("ofd.unsent");
    const Integer count =
        it != c.state.values.end() && std::holds_alternative<Integer>(it->second) ? std::get<Integer>(it->second) : 0;
    c.out.setMessageCount(count);
    return vontel::rc::Ok;
}

} // namespace

void RegisterOFDQueueHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::FNGetInfoExchangeStatus, FNGetInfoExchangeStatus);
}

} // namespace emu
