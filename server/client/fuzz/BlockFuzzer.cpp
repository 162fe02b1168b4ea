// The block decoder fuzzed: the bytes a peer might send, fed to the decoder in pieces, every block
// that comes out carried out by an interpreter with a small object and decoded as each kind of
// result. Nothing may crash, hang or read out of bounds.
#include "BlockInterpreter.h"
#include "Messages.h"
#include "WireFormat.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halvex {

namespace {

// Member 1 adds its two numbers, member 2 hands back its text by reference.
class FuzzObject : public IDispatchObject {
public:
    TInvokeResult Invoke(std::int32_t dispID, std::uint16_t, std::vector<TVariant>& args) override
    {
        TInvokeResult r;
        if (dispID == 1 && args.size() == 2 && args[0].IsInt() && args[1].IsInt())
            r.Result = static_cast<std::int32_t>(static_cast<std::uint32_t>(args[0].Int()) + args[1].Int());
        else if (dispID == 2 && args.size() == 1 && args[0].IsText())
            args[0].Value = args[0].Text() + "!";
        else
            r.Status = hr::MemberNotFound;
        return r;
    }
};

class FuzzFactory : public IObjectFactory {
public:
    std::shared_ptr<IDispatchObject> CreateObject(const TGuid& classID) override
    {
        return classID.Bytes[0] == 1 ? std::make_shared<FuzzObject>() : nullptr;
    }
};

void TryResults(const TDataBlock& block)
{
    try {
        DecodeCreateResult(block);
    } catch (const EBlockFormat&) {
    }
    try {
        DecodeInvokeResult(block);
    } catch (const EBlockFormat&) {
    }
    try {
        DecodeStatusResult(block);
    } catch (const EBlockFormat&) {
    }
}

} // namespace

static void FuzzBlockInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    // The first byte chooses the piece size, so both whole and split blocks are tried.
    const std::size_t piece = 1 + data[0] % 64;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    FuzzFactory factory;
    TDataBlockInterpreter interpreter(&factory, 4);
    TBlockDecoder decoder;
    while (!bytes.empty()) {
        std::string_view chunk = bytes.substr(0, piece);
        bytes.remove_prefix(chunk.size());
        while (!chunk.empty()) {
            const TBlockFeed r = decoder.Feed(chunk);
            chunk.remove_prefix(r.consumed);
            if (r.status == TBlockStatus::Error)
                return;
            if (r.status != TBlockStatus::Block)
                continue;
            const TDataBlock block = decoder.Take();
            if (block.IsResult()) {
                TryResults(block);
                continue;
            }
            try {
                const TDataBlock result = interpreter.Interpret(block);
                TryResults(result);
            } catch (const EBlockFormat&) {
                return; // the connection would close here
            }
        }
    }
}

} // namespace halvex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    halvex::FuzzBlockInput(data, size);
    return 0;
}
