/*
 * Carries a generic-encoded request to a register over a serial port through the halvex protocol,
 * and splits requests and answers too long for one frame into F6 parts. Exchange holds the link's
 * mutex, clears the error detail and hands PartedExchange::Run a callback into Send. Send opens
 * the port, runs one protocol exchange and maps the protocol's exceptions to result codes. A
 * failure while the cancel flag is set closes the port and rebuilds the protocol object.
 * PartedExchange keeps its part buffers from one exchange to the next.
 */
#include "SerialLink.h"

#include "ClassicFrame.h"
#include "ComPort.h"
#include "CommandRec.h"
#include "ConnectionParams.h"
#include "DriverError.h"
#include "Frame2.h"
#include "PrinterProtocolFactory.h"
#include "ResultCodes.h"
#include "WaitCancel.h"

namespace vontel {

namespace serial {

std::size_t MaxFrameData(Integer protocolType)
{
    // Protocol type 1 is protocol 2; every other value uses the classic frame limit.
    return protocolType == 1 ? halvex::kMaxFrame2Data : halvex::kMaxClassicData;
}

} // namespace serial

namespace {

Integer CodeOf(const halvex::EDriverError& e)
{
    // Only the two open failures keep their own meaning; every other driver error counts as a lost
    // link.
    switch (e.ErrorCode()) {
    case halvex::kErrPortUnavailable: return rc::PortUnavailable;
    case halvex::kErrPortBusy: return rc::PortBusy;
    default: return rc::NoLink;
    }
}

// An answer part: F6, error byte 0, the total and at least one byte unless the total is 0.
bool IsPart(std::string_view answer)
{
    // A refused part (error byte set), another command or a header too short to hold the total all
    // fail this test.
    return answer.size() >= serial::kPartHeaderSize &&
           static_cast<std::uint8_t>(answer[0]) == serial::kPartCommand && answer[1] == 0;
}

} // namespace

SerialLink::SerialLink(const Settings& settings)
    : SerialLink(settings, [path = settings.devicePath](halvex::TConnectionParams& params) {
          return path.empty() ? std::make_shared<halvex::TComPort>(params)
                              : std::make_shared<halvex::TComPort>(params, path);
      })
{
}

SerialLink::SerialLink(const Settings& settings, const PortFactory& makePort)
    : params_(std::make_unique<halvex::TConnectionParams>()),
      command_(std::make_unique<halvex::TCommandRec>()),
      commandTimeout_(settings.commandTimeout),
      parts_(serial::MaxFrameData(settings.protocolType))
{
    params_->ComNumber = settings.comNumber;
    params_->BaudRate = settings.baudRate;
    params_->Timeout = settings.timeout;
    params_->ProtocolType = settings.protocolType;
    if (settings.maxCommandSendCount > 0)
        params_->MaxCmdCount = settings.maxCommandSendCount;
    if (settings.maxAnswerReadCount > 0)
        params_->MaxAnsCount = settings.maxAnswerReadCount;
    // The port is made over the parameter block and the protocol over both. params_ is declared
    // before port_ and protocol_, so it is destroyed after them.
    port_ = makePort(*params_);
    protocol_ = halvex::GetProtocolFactory(params_->ProtocolType).Instance(port_, *params_);
}

SerialLink::~SerialLink() = default;

void SerialLink::UseCancel(std::shared_ptr<const common::WaitCancel> cancel)
{
    std::lock_guard lock(mutex_);
    cancel_ = std::move(cancel);
    // The port keeps its own reference to the flag, so its waits can end while protocol_->Send is
    // running.
    port_->SetCancel(cancel_);
}

Integer SerialLink::Abandon(std::string& answer)
{
    answer.clear();
    // Closing the port drops what the register may still send. A new protocol object and a cleared
    // ENQSent make the next exchange start its handshake from the beginning.
    port_->Close();
    protocol_ = halvex::GetProtocolFactory(params_->ProtocolType).Instance(port_, *params_);
    params_->ENQSent = false;
    return rc::Cancelled;
}

Integer SerialLink::Send(std::string_view command, std::string& answer)
{
    command_->Command.assign(command);
    command_->Timeout = commandTimeout_;
    try {
        port_->Open();
        protocol_->Send(*command_);
    } catch (const halvex::EDriverError& e) {
        // A failure while cancel is set is taken as the cancellation itself, not as a fault of the
        // line.
        if (cancel_ && cancel_->IsSet())
            return Abandon(answer);
        answer.clear();
        // Only the termios port reports why an open failed; with a port from another factory the
        // detail stays empty, since Exchange cleared it.
        if (const auto* com = dynamic_cast<const halvex::TComPort*>(port_.get()))
            errorDetail_ = com->LastOpenError();
        return CodeOf(e);
    } catch (const halvex::EPacketFormatError&) {
        if (cancel_ && cancel_->IsSet())
            return Abandon(answer);
        answer.clear();
        return rc::BadAnswer;
    }
    // The swap moves the answer out without copying it.
    answer.swap(command_->Answer);
    return rc::Ok;
}

std::string SerialLink::ErrorDetail() const
{
    std::lock_guard lock(mutex_);
    return errorDetail_;
}

Integer SerialLink::Exchange(std::string_view request, std::string& answer)
{
    // The mutex serialises exchanges, so the parts of two requests never interleave on the line;
    // it also guards errorDetail_ for ErrorDetail.
    std::lock_guard lock(mutex_);
    errorDetail_.clear();
    return parts_.Run(request, answer,
                      [this](std::string_view command, std::string& reply) { return Send(command, reply); });
}

namespace serial {

Integer PartedExchange::Run(std::string_view request, std::string& answer, const SendFrame& send)
{
    answer.clear();
    if (request.size() > kMaxMessageSize)
        return rc::RequestTooLong;
    if (request.size() <= maxData_) {
        // A request that fits goes as one frame; its answer may still come back as a first part.
        if (Integer code = send(request, partAnswer_))
            return code;
    } else {
        // Every part but the last is only taken in; the last one runs the request.
        const std::size_t chunk = maxData_ - kPartHeaderSize;
        for (std::size_t offset = 0; offset < request.size(); offset += chunk) {
            // Testing the remaining length means that a request of exactly n chunks ends with a
            // full last part, never an empty one.
            const bool last = request.size() - offset <= chunk;
            part_.clear();
            part_.push_back(static_cast<char>(kPartCommand));
            part_.push_back(static_cast<char>(last ? kPutLastPart : kPutPart));
            PutU32(part_, static_cast<std::uint32_t>(offset));
            part_.append(request.substr(offset, chunk));
            if (Integer code = send(part_, partAnswer_))
                return code;
            // A part before the last must be acknowledged with exactly F6 00; anything else stops
            // the request before more is sent.
            if (!last && partAnswer_ != std::string{static_cast<char>(kPartCommand), '\0'})
                return rc::BadAnswer;
        }
    }
    // An answer that does not start with F6 is whole (F7 ...) and is handed on as it is; an empty
    // answer is handed on too.
    if (partAnswer_.empty() || static_cast<std::uint8_t>(partAnswer_[0]) != kPartCommand) {
        answer.swap(partAnswer_);
        return rc::Ok;
    }
    // A part command refused (its error byte set) leaves nothing to decode.
    if (!IsPart(partAnswer_))
        return rc::BadAnswer;
    // Otherwise this is the first part of a longer answer, and the rest is fetched with F6 03.
    return CollectParts(partAnswer_, answer, send);
}

Integer PartedExchange::CollectParts(const std::string& first, std::string& answer, const SendFrame& send)
{
    // The total follows F6 00, little-endian, at byte 2.
    const std::uint32_t total = GetU32(first, 2);
    if (total > kMaxMessageSize)
        return rc::BadAnswer;
    // The first part's payload starts the answer; with a total of 0 and no payload the loop does
    // not run.
    answer.assign(first, kPartHeaderSize, std::string::npos);
    std::string next;
    // Each request asks from the current length on, so the parts arrive in order with no gap or
    // overlap.
    while (answer.size() < total) {
        part_.clear();
        part_.push_back(static_cast<char>(kPartCommand));
        part_.push_back(static_cast<char>(kGetPart));
        PutU32(part_, static_cast<std::uint32_t>(answer.size()));
        if (Integer code = send(part_, next)) {
            // The partial answer is dropped, so a failed exchange never returns half the data.
            answer.clear();
            return code;
        }
        // Each part must bring the same total and at least one new byte.
        if (!IsPart(next) || GetU32(next, 2) != total || next.size() == kPartHeaderSize) {
            answer.clear();
            return rc::BadAnswer;
        }
        answer.append(next, kPartHeaderSize, std::string::npos);
    }
    // A last part that runs past the total leaves more bytes than announced, and the answer is
    // refused.
    if (answer.size() != total) {
        answer.clear();
        return rc::BadAnswer;
    }
    return rc::Ok;
}

} // namespace serial

} // namespace vontel
