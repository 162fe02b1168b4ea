/*
 * Maps a protocol type to one of two factories, each of which builds a new protocol object over
 * the given shared port and its connection parameters. A caller keeps the returned reference and
 * calls Instance on it.
 */
#include "PrinterProtocolFactory.h"

#include "PrinterProtocol.h"
#include "PrinterProtocol2.h"

namespace halvex {

std::shared_ptr<IPrinterProtocol> TPrinterProtocolStdFactory::Instance(std::shared_ptr<ISerialPort> port,
                                                                       TConnectionParams& params) const
{
    return std::make_shared<TPrinterProtocol>(std::move(port), params);
}

std::shared_ptr<IPrinterProtocol> TPrinterProtocol2Factory::Instance(std::shared_ptr<ISerialPort> port,
                                                                     TConnectionParams& params) const
{
    return std::make_shared<TPrinterProtocol2>(std::move(port), params);
}

const TPrinterProtocolFactory& GetProtocolFactory(std::int32_t protocolType)
{
    // Function-local statics are built once, on first call, so every caller gets the same two
    // objects for the life of the program.
    static const TPrinterProtocolStdFactory classic;
    static const TPrinterProtocol2Factory protocol2;
    // Only type 1 picks protocol 2. Zero, negative and any other value fall back to the classic
    // protocol.
    if (protocolType == 1) return protocol2;
    return classic;
}

} // namespace halvex
