/*
 * Turns clients' calls by dispatch number into calls on THalvex, using one static table of
 * members. InvokeHalvex looks up the entry whose number and kind fit the flags, then checks the
 * argument count and each argument against its parameter kind with Fits. Only after that does it
 * run the entry's lambda, which converts arguments with IntArg and TextArg and writes any out
 * value back into the caller's args vector. THalvexObject owns one THalvex and forwards every
 * Invoke to it. The factory builds such objects only for the server's class identifier, and an
 * exception escaping a member becomes hr::Fail carrying its text.
 */
#include "HalvexDispatch.h"

#include "HalvexLib.h"


namespace halvex {

namespace {

// Runs only after Fits accepted the argument as Int, so it holds a bool or a number, and
// InvokeHalvex has already checked that i is within the count. For example, true gives -1 and
// false gives 0.
std::int32_t IntArg(const std::vector<TVariant>& args, std::size_t i)
{
    const TVariant& v = args[i];
    // Booleans pass as the platform converts them: True is -1.
    if (const bool* b = std::get_if<bool>(&v.Value))
        return *b ? -1 : 0;
    return v.Int();
}

// A number passes as its decimal text, so 34 reaches the member as "34"; anything else must
// already be text, as Fits allows.
std::string TextArg(const std::vector<TVariant>& args, std::size_t i)
{
    const TVariant& v = args[i];
    if (v.IsInt())
        return std::to_string(v.Int());
    return v.Text();
}

// The by-value kinds refuse any by-reference argument. IntOut accepts a by-reference argument of
// any type, because the member's lambda overwrites its value rather than reading it.
bool Fits(const TVariant& v, TParamKind kind)
{
    switch (kind) {
    case TParamKind::Int: return !v.ByRef && (v.IsInt() || std::holds_alternative<bool>(v.Value));
    case TParamKind::Text: return !v.ByRef && (v.IsText() || v.IsInt());
    case TParamKind::IntOut: return v.ByRef;
    }
    return false;
}

using K = TParamKind;

// ProtocolType has two entries with one number, a read and a write, and the flags pick between
// them. The read comes first, so a call whose flags carry both the read and the write bit lands on
// the read.
const THalvexMember kMembers[] = {
    {dispid::OpenPort, kDispatchMethod, "OpenPort", {K::Int, K::Int, K::Int},
     [](THalvex& o, std::vector<TVariant>& a) -> TVariant { return o.OpenPort(IntArg(a, 0), IntArg(a, 1), IntArg(a, 2)); }},
    {dispid::ClosePort, kDispatchMethod, "ClosePort", {},
     [](THalvex& o, std::vector<TVariant>&) -> TVariant { return o.ClosePort(); }},
    {dispid::SendData, kDispatchMethod, "SendData", {K::Int, K::Text, K::IntOut},
     [](THalvex& o, std::vector<TVariant>& a) -> TVariant {
         // The code starts at 0. Only Value is replaced in a[2], so the argument keeps its
         // by-reference mark and the caller sees the device's code there.
         std::int32_t code = 0;
         std::string answer = o.SendData(IntArg(a, 0), TextArg(a, 1), code);
         a[2].Value = code;
         return answer;
     }},
    {dispid::FileVersion, kDispatchPropertyGet, "FileVersion", {},
     [](THalvex& o, std::vector<TVariant>&) -> TVariant { return o.FileVersion(); }},
    {dispid::ResultDescription, kDispatchPropertyGet, "ResultDescription", {},
     [](THalvex& o, std::vector<TVariant>&) -> TVariant { return o.ResultDescription(); }},
    {dispid::OpenCheck, kDispatchMethod, "OpenCheck", {K::Int, K::Int},
     [](THalvex& o, std::vector<TVariant>& a) -> TVariant { return o.OpenCheck(IntArg(a, 0), IntArg(a, 1)); }},
    {dispid::CloseCheck, kDispatchMethod, "CloseCheck", {K::Int},
     [](THalvex& o, std::vector<TVariant>& a) -> TVariant { return o.CloseCheck(IntArg(a, 0)); }},
    {dispid::Connect, kDispatchMethod, "Connect", {K::Int, K::Text, K::Text},
     [](THalvex& o, std::vector<TVariant>& a) -> TVariant { return o.Connect(IntArg(a, 0), TextArg(a, 1), TextArg(a, 2)); }},
    {dispid::GetComputerName, kDispatchMethod, "GetComputerName", {},
     [](THalvex& o, std::vector<TVariant>&) -> TVariant { return o.GetComputerName(); }},
    {dispid::ResultCode, kDispatchPropertyGet, "ResultCode", {},
     [](THalvex& o, std::vector<TVariant>&) -> TVariant { return o.ResultCode(); }},
    {dispid::LockPort, kDispatchMethod, "LockPort", {K::Int},
     [](THalvex& o, std::vector<TVariant>& a) -> TVariant { return o.LockPort(IntArg(a, 0)); }},
    {dispid::UnlockPort, kDispatchMethod, "UnlockPort", {},
     [](THalvex& o, std::vector<TVariant>&) -> TVariant { return o.UnlockPort(); }},
    {dispid::AdminUnlockPort, kDispatchMethod, "AdminUnlockPort", {K::Int},
     [](THalvex& o, std::vector<TVariant>& a) -> TVariant { return o.AdminUnlockPort(IntArg(a, 0)); }},
    {dispid::AdminUnlockPorts, kDispatchMethod, "AdminUnlockPorts", {},
     [](THalvex& o, std::vector<TVariant>&) -> TVariant { return o.AdminUnlockPorts(); }},
    {dispid::ProtocolType, kDispatchPropertyGet, "ProtocolType", {},
     [](THalvex& o, std::vector<TVariant>&) -> TVariant { return o.ProtocolType(); }},
    {dispid::ProtocolType, kDispatchPropertyPut, "ProtocolType", {K::Int},
     [](THalvex& o, std::vector<TVariant>& a) -> TVariant {
         // A property write has no value of its own, so it answers with an empty variant.
         o.SetProtocolType(IntArg(a, 0));
         return {};
     }},
    {dispid::RawAnswer, kDispatchPropertyGet, "RawAnswer", {},
     [](THalvex& o, std::vector<TVariant>&) -> TVariant { return o.RawAnswer(); }},
    {dispid::RawTxData, kDispatchPropertyGet, "RawTxData", {},
     [](THalvex& o, std::vector<TVariant>&) -> TVariant { return o.RawTxData(); }},
};

// A method or property read may be asked for with either flag, as the platform allows.
bool KindMatches(std::uint16_t kind, std::uint16_t flags)
{
    // A write entry needs the write bit. Method and read entries take either the method or the
    // read bit, so ClosePort asked for with kDispatchPropertyGet alone still matches.
    if (kind == kDispatchPropertyPut)
        return (flags & kDispatchPropertyPut) != 0;
    return (flags & (kDispatchMethod | kDispatchPropertyGet)) != 0;
}

} // namespace

// The table is static, so the span stays valid for the whole program.
std::span<const THalvexMember> HalvexMembers()
{
    return kMembers;
}

TInvokeResult InvokeHalvex(THalvex& object, std::int32_t dispID, std::uint16_t flags, std::vector<TVariant>& args)
{
    TInvokeResult r;
    const THalvexMember* member = nullptr;
    // This flag only changes the error text. An unknown number and a known number asked for with
    // the wrong kind both give MemberNotFound; writing ResultCode (3), which has only a read
    // entry, is the second case.
    bool numberKnown = false;
    for (const THalvexMember& m : kMembers) {
        if (m.DispID != dispID)
            continue;
        numberKnown = true;
        if (KindMatches(m.Kind, flags)) {
            member = &m;
            break;
        }
    }
    if (!member) {
        r.Status = hr::MemberNotFound;
        r.Error = numberKnown ? "member used as the wrong kind" : "no member " + std::to_string(dispID);
        return r;
    }
    // The count is checked before the types so that Fits and the lambdas index only within args.
    if (args.size() != member->Params.size()) {
        r.Status = hr::BadParamCount;
        r.Error = std::string(member->Name) + ": wrong number of arguments";
        return r;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!Fits(args[i], member->Params[i])) {
            r.Status = hr::TypeMismatch;
            // Arguments are numbered from 1 in the text.
            r.Error = std::string(member->Name) + ": argument " + std::to_string(i + 1) + " of the wrong type";
            return r;
        }
    }
    // Status keeps its default when the call succeeds, and Result stays empty when an exception is
    // turned into Fail.
    try {
        r.Result = member->Call(object, args);
    } catch (const std::exception& e) {
        r.Status = hr::Fail;
        r.Error = e.what();
    }
    return r;
}

// Each object owns its own THalvex, so state such as ResultCode belongs to one client.
TInvokeResult THalvexObject::Invoke(std::int32_t dispID, std::uint16_t flags, std::vector<TVariant>& args)
{
    return InvokeHalvex(FObject, dispID, flags, args);
}

std::shared_ptr<IDispatchObject> THalvexFactory::CreateObject(const TGuid& classID)
{
    // Any other identifier gives nullptr, which lets TLocalObjectFactory hand unknown classes here
    // after checking its own.
    if (classID != HalvexClassID())
        return nullptr;
    return std::make_shared<THalvexObject>();
}

} // namespace halvex
