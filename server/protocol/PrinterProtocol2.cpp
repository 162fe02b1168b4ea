#include "PrinterProtocol2.h"

#include "DriverError.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace halvex {

namespace {
constexpr int kMaxSkippedBytes = 1024;
} // namespace

TPrinterProtocol2::TPrinterProtocol2(std::shared_ptr<ISerialPort> port, TConnectionParams& params)
    : FPort(std::move(port)), FParams(params)
{
}

void TPrinterProtocol2::Fail() const
{
    throw EDriverError(kErrNoConnection);
}

std::string TPrinterProtocol2::Encode(std::string_view data)
{
    return MakeFrame2(data, static_cast<std::uint16_t>(FFrameNumber));
}

void TPrinterProtocol2::AdvanceFrameNumber()
{
    FFrameNumber = FFrameNumber >= 0xFFFF ? 0 : FFrameNumber + 1;
}

void TPrinterProtocol2::WriteFrame(std::string_view data)
{
    FRawInput = Encode(data);
    FLogger.WriteTxData(FRawInput);
    FPort->Write(FRawInput);
}

void TPrinterProtocol2::ReadRawByte()
{
    char c = 0;
    if (!FPort->ReadChar(c)) {
        FLogger.WriteRxData({});
        Fail();
    }
    FRawOutput += c;
    FLogger.WriteRxData(std::string_view(&c, 1));
    FLast = FDecoder.Feed(std::string_view(&c, 1));
    if (FLast.status == DecodeStatus::Error) Fail();
}

std::uint16_t TPrinterProtocol2::ReadFrame()
{
    using Phase = Frame2Decoder::Phase;
    FOutput.clear();
    FDecoder.Reset();
    FLast = {};
    // The start byte, LEN and FRAME come byte by byte. Noise before the start byte is skipped, but
    // only so much: a line that never stops talking must not hold the port.
    for (int skipped = 0; FDecoder.CurrentPhase() == Phase::Start; ++skipped) {
        if (skipped == kMaxSkippedBytes) Fail();
        ReadRawByte();
    }
    while (FDecoder.CurrentPhase() == Phase::Header) ReadRawByte();
    if (FDecoder.CurrentPhase() == Phase::Data) {
        // The data in one block of LEN-2 raw bytes; escapes in it make it shorter once unstuffed,
        // and the missing bytes follow one at a time.
        const std::string block = FPort->Read(static_cast<std::uint32_t>(FDecoder.DataLength()));
        FRawOutput += block;
        FLogger.WriteRxData(block);
        FLast = FDecoder.Feed(block);
        if (FLast.status == DecodeStatus::Error) throw EPacketFormatError();
    }
    while (FLast.status == DecodeStatus::NeedMore) ReadRawByte();
    FOutput = FDecoder.Data();
    return FDecoder.FrameNumber();
}

void TPrinterProtocol2::Synchronize()
{
    if (FSynchronized) return;
    WriteFrame({});
    FFrameNumber = ReadFrame();
    FSynchronized = true;
    AdvanceFrameNumber();
    if (FParams.SyncTimeout != 0) {
        if (FLogger.Enabled()) {
            char text[64];
            std::snprintf(text, sizeof text, "Sleep SyncTimeout %d ms", FParams.SyncTimeout);
            FLogger.Debug(text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(FParams.SyncTimeout, 0)));
    }
}

void TPrinterProtocol2::Sync()
{
    FSynchronized = false;
    Synchronize();
}

void TPrinterProtocol2::Send(TCommandRec& command)
{
    // Refused before the line is touched: a longer command cannot be framed.
    if (command.Command.size() > kMaxFrame2Data) throw EPacketFormatError();
    int answerFailures = 0;
    int mismatches = 0;
    for (;;) {
        FPort->Purge();
        FRawInput.clear();
        FRawOutput.clear();
        FPort->SetCmdTimeout(static_cast<std::uint32_t>(std::max(FParams.Timeout, 0)));
        Synchronize();
        WriteFrame(command.Command);
        command.TxData = FRawInput;

        FPort->SetCmdTimeout(static_cast<std::uint32_t>(std::max(command.Timeout, 0)));
        std::uint16_t frameNumber = 0;
        try {
            frameNumber = ReadFrame();
            command.Answer = FOutput;
            command.RxData = FRawOutput;
        } catch (const std::exception&) {
            // The same command again, with the same frame number.
            if (++answerFailures < FParams.MaxAnsCount) continue;
            Fail();
        }
        if (frameNumber == FFrameNumber) {
            AdvanceFrameNumber();
            return;
        }
        FSynchronized = false;
        if (++mismatches >= FParams.MaxCmdCount) Fail();
    }
}

} // namespace halvex
