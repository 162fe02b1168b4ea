#pragma once
// What the block interpreter creates and calls: objects reached by dispatch number, made by a
// factory that knows their class identifiers.
#include "Guid.h"
#include "Messages.h"

#include <memory>
#include <vector>

namespace halvex {

class IDispatchObject {
public:
    virtual ~IDispatchObject() = default;
    // Fills Status, Error and Result; by-reference arguments may be changed in args and go back
    // to the caller. Exceptions become hr::Fail with their text.
    virtual TInvokeResult Invoke(std::int32_t dispID, std::uint16_t flags, std::vector<TVariant>& args) = 0;
};

class IObjectFactory {
public:
    virtual ~IObjectFactory() = default;
    // Null when no class of that identifier is served here.
    virtual std::shared_ptr<IDispatchObject> CreateObject(const TGuid& classID) = 0;
};

} // namespace halvex
