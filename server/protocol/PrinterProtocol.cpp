#include "PrinterProtocol.h"

#include "DriverError.h"

#include <algorithm>
#include <cstdio>

namespace halvex {

namespace {

// Both counters start here, not at 0 or 1: with the default bounds of 3, one failed ENQ or one
// further answer ends the exchange.
constexpr int kEnqCounterStart = 3;
constexpr int kAnswerCounterStart = 3;
// A drain takes at most this much, so a line that never falls silent cannot hold the port.
constexpr int kMaxDrainBytes = 1024;
constexpr std::int32_t kDrainTimeout = 100;

} // namespace

TPrinterProtocol::TPrinterProtocol(std::shared_ptr<ISerialPort> port, TConnectionParams& params)
    : FPort(std::move(port)), FParams(params)
{
}

std::string TPrinterProtocol::Encode(std::string_view data)
{
    return MakeClassicFrame(data);
}

void TPrinterProtocol::Fail() const
{
    throw EDriverError(kErrNoConnection);
}

void TPrinterProtocol::WriteBytes(std::string_view data)
{
    // Command FE E9 carries secret data: only its frame head goes to the log.
    const bool secret = data.size() >= 4 && static_cast<std::uint8_t>(data[2]) == 0xFE &&
                        static_cast<std::uint8_t>(data[3]) == 0xE9;
    FLogger.WriteTxData(secret ? data.substr(0, 4) : data);
    FPort->Write(data);
}

bool TPrinterProtocol::ReadByte(char& c)
{
    const bool got = FPort->ReadChar(c);
    FLogger.WriteRxData(got ? std::string_view(&c, 1) : std::string_view());
    return got;
}

void TPrinterProtocol::SetCmdTimeout(std::int32_t value)
{
    FPort->SetCmdTimeout(static_cast<std::uint32_t>(std::max<std::int32_t>(value, 0)));
    if (FLogger.Enabled()) FLogger.Debug("SetCmdTimeout: " + std::to_string(value));
}

void TPrinterProtocol::Send(TCommandRec& command)
{
    FOutput.clear();
    FRawInput.clear();
    FRawOutput.clear();
    try {
        // Refused before the line is touched: a longer command cannot be framed.
        const std::string frame = Encode(command.Command);
        FPort->Purge();
        SetCmdTimeout(FParams.Timeout);
        // In step only when the last exchange ended well: ENQSent is dropped by every failure.
        FInStep = FParams.ENQSent;
        SendENQ(EnqMode::BeforeCommand);
        if (!SendCommand(frame, command.Timeout)) {
            SetCmdTimeout(command.Timeout);
            if (!ReadAnswerData()) {
                if (FParams.MaxAnsCount <= 1) {
                    FLogger.Debug("No Answer. MaxAnsCount = 1");
                    Fail();
                }
                FLogger.Debug("No Answer. repeat");
                SendENQ(EnqMode::AfterCommand);
            }
        }
        command.Answer = FOutput;
        command.TxData = FRawInput;
        command.RxData = FRawOutput;
    } catch (...) {
        FParams.ENQSent = false;
        throw;
    }
}

void TPrinterProtocol::SendENQ(EnqMode mode)
{
    if (FParams.DoNotSendENQ && FParams.ENQSent) return;
    int enqCount = kEnqCounterStart;
    int answerCount = kAnswerCounterStart;
    for (;;) {
        WriteBytes(std::string_view(&kENQ, 1));
        char c = 0;
        if (!ReadAckChar(c)) {
            FInStep = false; // the ENQ given up on may be answered yet
            FLogger.Debug("Reconnect");
            FPort->Close();
            FPort->Open();
            FLogger.Debug("Repeat ENQ");
            ++enqCount;
        } else if (c == kACK) {
            if (FLogger.Enabled()) {
                char text[64];
                std::snprintf(text, sizeof text, "_ Got ACK. ReadAnswerData (%d/%d)", answerCount, 3);
                FLogger.Debug(text);
            }
            const bool read = ReadAnswerData();
            if (!read) FLogger.Debug("No answer. Repeat answer reading");
            if (read && mode == EnqMode::AfterCommand) break;
            // Before a command the pending answer is an old one: it is dropped.
            ++answerCount;
        } else if (c == kNAK) {
            if (mode == EnqMode::BeforeCommand) break;
            Fail(); // the device is idle after the command: the command was lost
        } else {
            FInStep = false; // the drain may end before the ENQ's own reply arrives
            ++enqCount;
            ReadBadAnswer();
        }
        if (enqCount > FParams.MaxENQCount || answerCount > FParams.MaxAnsCount) Fail();
    }
    FParams.ENQSent = true;
}

bool TPrinterProtocol::SendCommand(const std::string& frame, std::int32_t commandTimeout)
{
    FRawInput = frame;
    FRawOutput.clear();
    int attempt = 1;
    for (;;) {
        FPort->Purge();
        WriteBytes(frame);
        char c = 0;
        bool got = false;
        for (int i = 1; i <= FParams.MaxAnsCount && !got; ++i) {
            got = ReadAckChar(c);
            if (!got) FLogger.Debug("Repeat reading ACK");
        }
        if (!got) Fail();
        if (c == kACK) return false;
        if (c != kNAK) Fail();
        // Out of step the NAK may answer an earlier ENQ, the frame taken behind it: writing it
        // again would run the command twice.
        if (!FInStep) {
            if (FrameTaken(commandTimeout)) return true;
            FInStep = true;
        }
        ++FParams.NakCount;
        if (++attempt > FParams.MaxCmdCount) Fail();
    }
}

bool TPrinterProtocol::FrameTaken(std::int32_t commandTimeout)
{
    FLogger.Debug("NAK out of step. ENQ on a quiet line");
    for (int asked = 1;; ++asked) {
        // Late replies go, and so may the frame's ACK and answer: the device holds the answer
        // until it is acknowledged, so the ENQ brings it again.
        Drain(FParams.Timeout);
        WriteBytes(std::string_view(&kENQ, 1));
        // A frame taken may still be running: the reply waits for its end.
        SetCmdTimeout(commandTimeout);
        char c = 0;
        const bool got = ReadAckChar(c);
        SetCmdTimeout(FParams.Timeout);
        if (!got) Fail();
        if (c == kNAK) {
            FLogger.Debug("Frame refused");
            return false;
        }
        if (c == kACK && ReadAnswerData()) {
            FLogger.Debug("Frame taken");
            // An answer that was still on its way when the ENQ went comes a second time.
            Drain(FParams.Timeout);
            return true;
        }
        if (asked >= FParams.MaxENQCount) Fail();
    }
}

bool TPrinterProtocol::ReadAnswerData()
{
    FOutput.clear();
    FDecoder.Reset();
    try {
        char c = 0;
        if (!ReadByte(c)) return false;
        FRawOutput += c;
        if (FDecoder.Feed(std::string_view(&c, 1)).status == DecodeStatus::Error) return false;
        if (!ReadByte(c)) return false;
        FRawOutput += c;
        const DecodeResult head = FDecoder.Feed(std::string_view(&c, 1));
        // Only the first byte waits for the command time-out; the rest of the frame follows at once.
        SetCmdTimeout(FParams.Timeout);
        const std::string rest = FPort->Read(static_cast<std::uint32_t>(head.need));
        FRawOutput += rest;
        const DecodeResult r = FDecoder.Feed(rest);
        FOutput = FDecoder.Data();
        if (r.status == DecodeStatus::Frame) {
            WriteBytes(std::string_view(&kACK, 1));
            return true;
        }
        WriteBytes(std::string_view(&kNAK, 1));
        return false;
    } catch (const std::exception& e) {
        FLogger.Error(std::string("ReadAnswerData: ") + e.what());
        return false;
    }
}

void TPrinterProtocol::ReadBadAnswer()
{
    FLogger.Debug("ReadBadAnswer");
    Drain(kDrainTimeout);
}

void TPrinterProtocol::Drain(std::int32_t quietMs)
{
    SetCmdTimeout(quietMs);
    try {
        char c = 0;
        for (int n = 0; n < kMaxDrainBytes && ReadByte(c); ++n) {
        }
    } catch (...) {
        SetCmdTimeout(FParams.Timeout);
        throw;
    }
    SetCmdTimeout(FParams.Timeout);
}

} // namespace halvex
