#pragma once
// What the fuzz targets of both frame decoders share: a serial port whose device is the fuzzer's
// input, the input fed to a decoder in pieces, and commands sent through a protocol over the port.
#include "CommandRec.h"
#include "DriverError.h"
#include "FrameDecoder.h"
#include "FuzzCheck.h"
#include "IPrinterProtocol.h"
#include "ISerialPort.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace halvex::fuzzing {

// Reads take the input's bytes in order, writes go nowhere, and once the input is spent the line is
// silent.
class InputPort : public ISerialPort {
public:
    explicit InputPort(std::string_view input) : FInput(input) {}

    void Open() override { FOpened = true; }
    void Close() override { FOpened = false; }
    // The device's answers are already on the way; dropping them would end the input at once.
    void Purge() override {}
    void Write(std::string_view) override {}
    void SetCmdTimeout(std::uint32_t) override {}
    bool GetOpened() const override { return FOpened; }
    std::string Read(std::uint32_t count) override
    {
        if (FInput.size() < count) {
            FInput = {};
            throw EDriverError(kErrNoConnection);
        }
        std::string out(FInput.substr(0, count));
        FInput.remove_prefix(count);
        return out;
    }
    bool ReadChar(char& c) override
    {
        if (FInput.empty()) return false;
        c = FInput.front();
        FInput.remove_prefix(1);
        return true;
    }
    bool ReadChar2(char& c) override { return ReadChar(c); }

    bool Spent() const { return FInput.empty(); }

private:
    std::string_view FInput;
    bool FOpened = true;
};

// Feeds bytes to the decoder piece by piece until it ends a frame or fails; onFrame gets the bytes
// taken for a whole frame.
template <class Decoder, class OnFrame>
void FeedInPieces(Decoder& decoder, std::string_view bytes, std::size_t piece, OnFrame onFrame)
{
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::string_view chunk = rest.substr(0, piece);
        const DecodeResult r = decoder.Feed(chunk);
        FUZZ_CHECK(r.consumed <= chunk.size());
        rest.remove_prefix(r.consumed);
        if (r.status == DecodeStatus::NeedMore) {
            FUZZ_CHECK(r.consumed == chunk.size() && r.need > 0);
            continue;
        }
        if (r.status == DecodeStatus::Frame)
            onFrame(bytes.substr(0, bytes.size() - rest.size()));
        return;
    }
}

// A few status commands, as long as the device has something to say; check gets each one answered.
template <class Check>
void SendCommands(IPrinterProtocol& protocol, const InputPort& port, Check check)
{
    for (int i = 0; i < 4 && !port.Spent(); ++i) {
        TCommandRec command;
        command.Command = std::string("\x11\x1E\x00\x00\x00", 5);
        try {
            protocol.Send(command);
        } catch (const EDriverError&) {
            continue;
        } catch (const EPacketFormatError&) {
            continue;
        }
        check(command);
    }
}

// The frame ends the bytes read.
inline bool EndsWith(std::string_view read, std::string_view frame)
{
    return read.size() >= frame.size() && read.substr(read.size() - frame.size()) == frame;
}

} // namespace halvex::fuzzing
