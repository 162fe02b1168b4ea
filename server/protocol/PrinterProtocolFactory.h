#pragma once
// Picks the device protocol of a shared port by its protocol type.
#include "ConnectionParams.h"
#include "IPrinterProtocol.h"
#include "ISerialPort.h"

#include <cstdint>
#include <memory>

namespace halvex {

class TPrinterProtocolFactory {
public:
    virtual ~TPrinterProtocolFactory() = default;
    // params belongs to the shared port and outlives the protocol.
    virtual std::shared_ptr<IPrinterProtocol> Instance(std::shared_ptr<ISerialPort> port,
                                                       TConnectionParams& params) const = 0;
};

// Creates TPrinterProtocol.
class TPrinterProtocolStdFactory : public TPrinterProtocolFactory {
public:
    std::shared_ptr<IPrinterProtocol> Instance(std::shared_ptr<ISerialPort> port,
                                               TConnectionParams& params) const override;
};

// Creates TPrinterProtocol2.
class TPrinterProtocol2Factory : public TPrinterProtocolFactory {
public:
    std::shared_ptr<IPrinterProtocol> Instance(std::shared_ptr<ISerialPort> port,
                                               TConnectionParams& params) const override;
};

// Protocol 2 for type 1, the classic protocol for every other value.
const TPrinterProtocolFactory& GetProtocolFactory(std::int32_t protocolType);

} // namespace halvex
