/*
 * Encodes each request and result into a block payload and decodes it back, with every decoder
 * reading its fields in the order its encoder wrote them. Encoders fill a TPayloadWriter and seal
 * it with the signature for its action and direction. Decoders first check the block's action and
 * result flag, then read every field and require that nothing remains. Argument lists and
 * out-value lists share one count-prefixed form, capped at kMaxArguments.
 */
#include "Messages.h"

#include "WireFormat.h"

#include <algorithm>

namespace halvex {

namespace {

// Seals the finished payload under the signature of one action and direction.
TDataBlock Finish(std::uint32_t signature, TPayloadWriter& w)
{
    return MakeBlock(signature, std::move(w.Data()));
}

void WriteValues(TPayloadWriter& w, const std::vector<TVariant>& values)
{
    // The cap keeps the count inside its 16-bit field and matches the limit ReadValues applies, so
    // the count check on the other side does not refuse a list this side accepted.
    if (values.size() > kMaxArguments)
        throw EBlockFormat("too many values");
    w.U16(static_cast<std::uint16_t>(values.size()));
    for (const TVariant& v : values)
        w.Value(v);
}

std::vector<TVariant> ReadValues(TPayloadReader& r)
{
    const std::uint16_t count = r.U16();
    // The check comes before reserve, so a large count can never make the vector reserve more than
    // 32 slots.
    if (count > kMaxArguments)
        throw EBlockFormat("too many values");
    std::vector<TVariant> values;
    values.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i)
        values.push_back(r.Value());
    return values;
}

// The payload of a block of that action and kind, read field by field to its very end.
template <class T, class Read>
T Decode(const TDataBlock& block, TBlockAction action, bool result, Read read)
{
    // A block of another action, or a request where a result is expected (or the reverse), is
    // refused before any field is read.
    if (block.Action() != action || block.IsResult() != result)
        throw EBlockFormat("unexpected block");
    TPayloadReader r(block.Data);
    T m;
    read(r, m);
    // Trailing bytes make the whole block invalid, so a payload cannot carry extra fields
    // unnoticed.
    r.End();
    return m;
}

} // namespace

TDataBlock EncodeRequest(const TCreateRequest& m)
{
    TPayloadWriter w;
    // The class identifier goes out as its raw bytes with no length prefix; the decoder reads back
    // exactly the identifier's fixed size.
    w.Bytes(std::string_view(reinterpret_cast<const char*>(m.ClassID.Bytes.data()), m.ClassID.Bytes.size()));
    return Finish(RequestSignature(TBlockAction::CreateObject), w);
}

TDataBlock EncodeRequest(const TInvokeRequest& m)
{
    TPayloadWriter w;
    w.U32(m.Handle);
    w.I32(m.DispID);
    w.U16(m.Flags);
    WriteValues(w, m.Args);
    return Finish(RequestSignature(TBlockAction::Invoke), w);
}

TDataBlock EncodeRequest(const TReleaseRequest& m)
{
    TPayloadWriter w;
    w.U32(m.Handle);
    return Finish(RequestSignature(TBlockAction::ReleaseObject), w);
}

TDataBlock EncodeResult(const TCreateResult& m)
{
    TPayloadWriter w;
    w.I32(m.Status);
    w.Text(m.Error);
    w.U32(m.Handle);
    return Finish(ResultSignature(TBlockAction::CreateObject), w);
}

TDataBlock EncodeResult(const TInvokeResult& m)
{
    TPayloadWriter w;
    w.I32(m.Status);
    w.Text(m.Error);
    w.Value(m.Result);
    WriteValues(w, m.Outs);
    return Finish(ResultSignature(TBlockAction::Invoke), w);
}

TDataBlock EncodeResult(const TStatusResult& m, TBlockAction action)
{
    TPayloadWriter w;
    w.I32(m.Status);
    w.Text(m.Error);
    return Finish(ResultSignature(action), w);
}

TCreateRequest DecodeCreateRequest(const TDataBlock& block)
{
    return Decode<TCreateRequest>(block, TBlockAction::CreateObject, false, [](TPayloadReader& r, TCreateRequest& m) {
        const std::string_view id = r.Bytes(m.ClassID.Bytes.size());
        std::copy(id.begin(), id.end(), m.ClassID.Bytes.begin());
    });
}

TInvokeRequest DecodeInvokeRequest(const TDataBlock& block)
{
    return Decode<TInvokeRequest>(block, TBlockAction::Invoke, false, [](TPayloadReader& r, TInvokeRequest& m) {
        m.Handle = r.U32();
        m.DispID = r.I32();
        m.Flags = r.U16();
        m.Args = ReadValues(r);
    });
}

TReleaseRequest DecodeReleaseRequest(const TDataBlock& block)
{
    return Decode<TReleaseRequest>(block, TBlockAction::ReleaseObject, false,
                                   [](TPayloadReader& r, TReleaseRequest& m) { m.Handle = r.U32(); });
}

TCreateResult DecodeCreateResult(const TDataBlock& block)
{
    return Decode<TCreateResult>(block, TBlockAction::CreateObject, true, [](TPayloadReader& r, TCreateResult& m) {
        m.Status = r.I32();
        m.Error = r.Text();
        m.Handle = r.U32();
    });
}

TInvokeResult DecodeInvokeResult(const TDataBlock& block)
{
    return Decode<TInvokeResult>(block, TBlockAction::Invoke, true, [](TPayloadReader& r, TInvokeResult& m) {
        m.Status = r.I32();
        m.Error = r.Text();
        m.Result = r.Value();
        m.Outs = ReadValues(r);
    });
}

TStatusResult DecodeStatusResult(const TDataBlock& block)
{
    // Accepts the Error block as well as a release result. Any other action is mapped to
    // ReleaseObject so the check in Decode refuses it; for example, a CreateObject result fails
    // with "unexpected block".
    const TBlockAction action = block.Action() == TBlockAction::Error ? TBlockAction::Error : TBlockAction::ReleaseObject;
    return Decode<TStatusResult>(block, action, true, [](TPayloadReader& r, TStatusResult& m) {
        m.Status = r.I32();
        m.Error = r.Text();
    });
}

} // namespace halvex
