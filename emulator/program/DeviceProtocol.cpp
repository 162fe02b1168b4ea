/*
 * Builds the device side for a protocol type: Protocol2Device for 1, ClassicDevice for any other
 * value.
 */
#include "DeviceProtocol.h"

#include "ClassicDevice.h"
#include "Protocol2Device.h"

namespace emu {

std::unique_ptr<DeviceProtocol> MakeDeviceProtocol(int protocolType, DeviceCommands& commands, FaultPlan& faults)
{
    if (protocolType == 1)
        return std::make_unique<Protocol2Device>(commands, faults);
    return std::make_unique<ClassicDevice>(commands, faults);
}

} // namespace emu
