// Device metrics and model parameters.
#include "DeviceModel.h"
#include "Handlers.h"

namespace emu {

namespace {

using vontel::Integer;

// Copies the fixed metrics field by field and adds the parameter count, which bounds the index
// ReadModelParam accepts.
Integer GetDeviceMetrics(Call& c)
{
    const DeviceMetrics& m = Metrics();
    c.out.setUMajorType(m.majorType);
    c.out.setUMinorType(m.minorType);
    c.out.setUMajorProtocolVersion(m.majorProtocolVersion);
    c.out.setUMinorProtocolVersion(m.minorProtocolVersion);
    c.out.setUModel(m.model);
    c.out.setUCodePage(m.codePage);
    c.out.setUCodePageText(vontel::FromUtf8(m.codePageText));
    c.out.setUDescription(vontel::FromUtf8(m.description));
    c.out.setModelParamCount(static_cast<Integer>(ModelParams().size()));
    return vontel::rc::Ok;
}

// The index runs over the model's parameters in number order.
Integer ReadModelParam(Call& c)
{
    // Index 0 gives parameter 1 and index 31 gives parameter 32; since no parameter 33 exists,
    // index 32 gives parameter 34. A negative or too large index is refused.
    Integer index = c.in.ModelParamIndex();
    auto params = ModelParams();
    if (index < 0 || index >= static_cast<Integer>(params.size()))
        return vontel::rc::BadParameters;
    const ModelParam& p = params[static_cast<std::size_t>(index)];
    c.out.setModelParamNumber(p.number);
    c.out.setModelParamDescription(vontel::FromUtf8(p.description));
    c.out.setModelParamValue(*ModelParamValue(c.state, p.number));
    return vontel::rc::Ok;
}

Integer ReadModelParamValue(Call& c)
{
    // Looks the value up by parameter number rather than by index, and answers BadParameters when
    // ModelParamValue finds nothing.
    auto value = ModelParamValue(c.state, c.in.ModelParamNumber());
    if (!value)
        return vontel::rc::BadParameters;
    c.out.setModelParamValue(*value);
    return vontel::rc::Ok;
}

} // namespace

void RegisterModelHandlers(HandlerTable& table)
{
    // These three are registered with Access::Anyone, unlike the marking handlers.
    table.add(vontel::MethodId::GetDeviceMetrics, GetDeviceMetrics, Access::Anyone);
    table.add(vontel::MethodId::ReadModelParam, ReadModelParam, Access::Anyone);
    table.add(vontel::MethodId::ReadModelParamValue, ReadModelParamValue, Access::Anyone);
}

} // namespace emu
