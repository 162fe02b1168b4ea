// The classic frame decoder fuzzed twice over: fed the input in pieces (a whole frame with a good
// check byte must be what MakeClassicFrame gives for its data), and as the device's side of the
// classic protocol through an input-driven port (an answer taken must be the data of the last
// frame read, check byte good).
#include "ClassicFrame.h"
#include "FrameFuzzing.h"
#include "PrinterProtocol.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

using namespace halvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the piece size, so both whole and split frames are tried.
    const std::size_t piece = 1 + data[0] % 32;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    ClassicFrameDecoder decoder;
    fuzzing::FeedInPieces(decoder, bytes, piece, [&](std::string_view taken) {
        FUZZ_CHECK(decoder.Data().size() <= kMaxClassicData);
        FUZZ_CHECK(MakeClassicFrame(decoder.Data()) == taken);
    });

    auto port = std::make_shared<fuzzing::InputPort>(bytes);
    TConnectionParams params;
    TPrinterProtocol protocol(port, params);
    fuzzing::SendCommands(protocol, *port, [](const TCommandRec& command) {
        FUZZ_CHECK(command.TxData == MakeClassicFrame(command.Command));
        FUZZ_CHECK(fuzzing::EndsWith(command.RxData, MakeClassicFrame(command.Answer)));
    });
    return 0;
}
