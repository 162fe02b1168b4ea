#pragma once
// The device protocol seam: one complete exchange per Send.
#include "CommandRec.h"

#include <string>
#include <string_view>

namespace halvex {

class IPrinterProtocol {
public:
    virtual ~IPrinterProtocol() = default;

    // In: Command, Timeout. Out: Answer, TxData, RxData. Raises EDriverError (-1 "Нет связи" when
    // the exchange fails; the serial port's own errors pass through) or EPacketFormatError.
    virtual void Send(TCommandRec& command) = 0;
    // The frame for the given command bytes.
    virtual std::string Encode(std::string_view data) = 0;
    // (Re)synchronises the link.
    virtual void Sync() = 0;
};

} // namespace halvex
