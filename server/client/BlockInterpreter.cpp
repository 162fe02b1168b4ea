/*
 * Carries out the request blocks a peer sends on one connection: it creates objects through the
 * factory, invokes them by handle and releases them. Created objects live in FObjects under
 * handles taken from the growing FNextHandle counter, up to FMaxObjects at once. Failures of a
 * call come back as result blocks with a status and error text. Only a result block or an unknown
 * action raises EBlockFormat. Objects still held when the interpreter is destroyed are released
 * then.
 */
#include "BlockInterpreter.h"

#include "WireFormat.h"

namespace halvex {

TDataBlockInterpreter::TDataBlockInterpreter(IObjectFactory* factory, std::size_t maxObjects)
    : FFactory(factory), FMaxObjects(maxObjects)
{
}

TDataBlockInterpreter::~TDataBlockInterpreter()
{
    ReleaseAll();
}

// Erasing the last entry again and again removes the highest handle each time, which is the newest
// object because handles only grow.
void TDataBlockInterpreter::ReleaseAll()
{
    // Released newest first, as a client unwinding its objects would.
    while (!FObjects.empty())
        FObjects.erase(std::prev(FObjects.end()));
}

TDataBlock TDataBlockInterpreter::Interpret(const TDataBlock& request)
{
    // A result reaching the interpreter has no call waiting for it here, so it counts as a format
    // error.
    if (request.IsResult())
        throw EBlockFormat("a result no call awaits");
    switch (request.Action()) {
    case TBlockAction::CreateObject: return Create(request);
    case TBlockAction::Invoke: return Invoke(request);
    case TBlockAction::ReleaseObject: return Release(request);
    case TBlockAction::Error: break;
    }
    throw EBlockFormat("unknown action");
}

TDataBlock TDataBlockInterpreter::Create(const TDataBlock& request)
{
    const TCreateRequest m = DecodeCreateRequest(request);
    TCreateResult r;
    // The limit is checked before the factory runs, so no object is made and then thrown away.
    if (FObjects.size() >= FMaxObjects) {
        r.Status = hr::TooManyObjects;
        r.Error = "too many objects on one connection";
        return EncodeResult(r);
    }
    std::shared_ptr<IDispatchObject> object;
    try {
        // Without a factory every class gets the ClassNotRegistered answer.
        object = FFactory ? FFactory->CreateObject(m.ClassID) : nullptr;
    } catch (const std::exception& e) {
        r.Status = hr::Fail;
        r.Error = e.what();
        return EncodeResult(r);
    }
    if (!object) {
        r.Status = hr::ClassNotRegistered;
        r.Error = "class " + m.ClassID.ToString() + " not registered";
        return EncodeResult(r);
    }
    r.Handle = FNextHandle++;
    FObjects.emplace(r.Handle, std::move(object));
    return EncodeResult(r);
}

TDataBlock TDataBlockInterpreter::Invoke(const TDataBlock& request)
{
    TInvokeRequest m = DecodeInvokeRequest(request);
    TInvokeResult r;
    auto it = FObjects.find(m.Handle);
    if (it == FObjects.end()) {
        r.Status = hr::InvalidHandle;
        r.Error = "no such object";
        return EncodeResult(r);
    }
    // The object may be released by a nested call while this one runs.
    std::shared_ptr<IDispatchObject> object = it->second;
    try {
        r = object->Invoke(m.DispID, m.Flags, m.Args);
    } catch (const std::exception& e) {
        r = {};
        r.Status = hr::Fail;
        r.Error = e.what();
    }
    // Outs are rebuilt from the request's by-reference arguments only, and only after a successful
    // call; whatever the object put in Outs is dropped.
    r.Outs.clear();
    if (r.Status == hr::Ok) {
        for (TVariant& arg : m.Args) {
            if (arg.ByRef)
                r.Outs.push_back(std::move(arg));
        }
    }
    return EncodeResult(r);
}

TDataBlock TDataBlockInterpreter::Release(const TDataBlock& request)
{
    const TReleaseRequest m = DecodeReleaseRequest(request);
    TStatusResult r;
    // erase returns how many entries it removed, so an unknown or already released handle gives
    // InvalidHandle.
    if (FObjects.erase(m.Handle) == 0) {
        r.Status = hr::InvalidHandle;
        r.Error = "no such object";
    }
    return EncodeResult(r, TBlockAction::ReleaseObject);
}

} // namespace halvex
