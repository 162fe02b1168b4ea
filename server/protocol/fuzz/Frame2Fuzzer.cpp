// The protocol-2 frame decoder fuzzed twice over: fed the input in pieces (a whole frame must be what
// MakeDataFrame2 gives for its data and number, after the noise before its start byte), and as the
// device's side of protocol 2 through an input-driven port (an answer taken must be the data of the
// last frame read, with the command's frame number).
#include "Frame2.h"
#include "FrameFuzzing.h"
#include "PrinterProtocol2.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

using namespace halvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the piece size and which side's decoder reads the frame.
    const std::size_t piece = 1 + data[0] % 32;
    const bool acceptSync = data[0] & 0x80;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    Frame2Decoder decoder(acceptSync);
    fuzzing::FeedInPieces(decoder, bytes, piece, [&](std::string_view taken) {
        taken.remove_prefix(taken.find(kFrame2Start));
        FUZZ_CHECK(decoder.Data().size() <= kMaxFrame2Data);
        if (decoder.IsSync())
            FUZZ_CHECK(taken == std::string_view("\x8F\xFF\xFF", 3));
        else
            FUZZ_CHECK(MakeDataFrame2(decoder.Data(), decoder.FrameNumber()) == taken);
    });

    auto port = std::make_shared<fuzzing::InputPort>(bytes);
    TConnectionParams params;
    params.ProtocolType = 1;
    TPrinterProtocol2 protocol(port, params);
    fuzzing::SendCommands(protocol, *port, [&](const TCommandRec& command) {
        // The answer carries the command's number, and the protocol has gone on to the next.
        const auto answered = static_cast<std::uint16_t>(protocol.FrameNumber() - 1);
        FUZZ_CHECK(command.TxData == MakeFrame2(command.Command, answered));
        FUZZ_CHECK(fuzzing::EndsWith(command.RxData, MakeDataFrame2(command.Answer, answered)));
    });
    return 0;
}
