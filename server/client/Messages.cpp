#include "Messages.h"

#include "WireFormat.h"

#include <algorithm>

namespace halvex {

namespace {

TDataBlock Finish(std::uint32_t signature, TPayloadWriter& w)
{
    return MakeBlock(signature, std::move(w.Data()));
}

void WriteValues(TPayloadWriter& w, const std::vector<TVariant>& values)
{
    if (values.size() > kMaxArguments)
        throw EBlockFormat("too many values");
    w.U16(static_cast<std::uint16_t>(values.size()));
    for (const TVariant& v : values)
        w.Value(v);
}

std::vector<TVariant> ReadValues(TPayloadReader& r)
{
    const std::uint16_t count = r.U16();
    if (count > kMaxArguments)
        throw EBlockFormat("too many values");
    std::vector<TVariant> values;
    values.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i)
        values.push_back(r.Value());
    return values;
}

void Expect(const TDataBlock& block, TBlockAction action, bool result)
{
    if (block.Action() != action || block.IsResult() != result)
        throw EBlockFormat("unexpected block");
}

} // namespace

TDataBlock EncodeRequest(const TCreateRequest& m)
{
    TPayloadWriter w;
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
    Expect(block, TBlockAction::CreateObject, false);
    TPayloadReader r(block.Data);
    TCreateRequest m;
    const std::string_view id = r.Bytes(m.ClassID.Bytes.size());
    std::copy(id.begin(), id.end(), m.ClassID.Bytes.begin());
    r.End();
    return m;
}

TInvokeRequest DecodeInvokeRequest(const TDataBlock& block)
{
    Expect(block, TBlockAction::Invoke, false);
    TPayloadReader r(block.Data);
    TInvokeRequest m;
    m.Handle = r.U32();
    m.DispID = r.I32();
    m.Flags = r.U16();
    m.Args = ReadValues(r);
    r.End();
    return m;
}

TReleaseRequest DecodeReleaseRequest(const TDataBlock& block)
{
    Expect(block, TBlockAction::ReleaseObject, false);
    TPayloadReader r(block.Data);
    TReleaseRequest m;
    m.Handle = r.U32();
    r.End();
    return m;
}

TCreateResult DecodeCreateResult(const TDataBlock& block)
{
    Expect(block, TBlockAction::CreateObject, true);
    TPayloadReader r(block.Data);
    TCreateResult m;
    m.Status = r.I32();
    m.Error = r.Text();
    m.Handle = r.U32();
    r.End();
    return m;
}

TInvokeResult DecodeInvokeResult(const TDataBlock& block)
{
    Expect(block, TBlockAction::Invoke, true);
    TPayloadReader r(block.Data);
    TInvokeResult m;
    m.Status = r.I32();
    m.Error = r.Text();
    m.Result = r.Value();
    m.Outs = ReadValues(r);
    r.End();
    return m;
}

TStatusResult DecodeStatusResult(const TDataBlock& block)
{
    if (!block.IsResult() || (block.Action() != TBlockAction::ReleaseObject && block.Action() != TBlockAction::Error))
        throw EBlockFormat("unexpected block");
    TPayloadReader r(block.Data);
    TStatusResult m;
    m.Status = r.I32();
    m.Error = r.Text();
    r.End();
    return m;
}

} // namespace halvex
