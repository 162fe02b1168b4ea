#pragma once
// The tax inspector's password: the model's default until a fiscalization sets another
// ("fm.taxPassword"). The inspector's methods answer only to it and tell the driver it was entered.
#include "DeviceModel.h"
#include "Handlers.h"
#include "NamedValues.h"

namespace emu {

inline vontel::Integer TaxPassword(const DeviceState& s)
{
    const auto byModel = ModelParamValue(s, 36);
    return IntValue(s, "fm.taxPassword",
                    byModel && std::holds_alternative<vontel::Integer>(*byModel) ? std::get<vontel::Integer>(*byModel) : 0);
}

// True when the request came with the inspector's password, which then counts as entered.
inline bool TaxInspector(Call& c)
{
    if (c.in.request().password != static_cast<std::uint32_t>(TaxPassword(c.state)))
        return false;
    c.out.setEnteredTaxPassword(static_cast<vontel::Integer>(c.in.request().password));
    return true;
}

} // namespace emu
