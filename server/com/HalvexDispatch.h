#pragma once
// IHalvex by dispatch number: one table of members (number, kind, parameter types, call), the
// object the wire protocol creates for each client, and the class factory that makes it.
#include "DispatchObject.h"
#include "Halvex.h"

#include <memory>
#include <span>

namespace halvex {

enum class TParamKind {
    Int,     // 32-bit signed, by value
    Text,    // text, by value
    IntOut,  // 32-bit signed, by reference: the member's out value goes back
};

struct THalvexMember {
    std::int32_t DispID;
    std::uint16_t Kind; // kDispatchMethod, kDispatchPropertyGet or kDispatchPropertyPut
    const char* Name;
    std::vector<TParamKind> Params;
    // Calls the member with checked arguments; by-reference ones are written back into args.
    TVariant (*Call)(THalvex& object, std::vector<TVariant>& args);
};

// Every member of IHalvex, in the interface's slot order.
std::span<const THalvexMember> HalvexMembers();

// Calls the member of that number and kind: hr::MemberNotFound, hr::BadParamCount or
// hr::TypeMismatch for a call that does not fit, hr::Fail with the text of an exception that
// escapes the member.
TInvokeResult InvokeHalvex(THalvex& object, std::int32_t dispID, std::uint16_t flags, std::vector<TVariant>& args);

// The object a client gets.
class THalvexObject : public IDispatchObject {
public:
    TInvokeResult Invoke(std::int32_t dispID, std::uint16_t flags, std::vector<TVariant>& args) override;
    THalvex& Object() { return FObject; }

private:
    THalvex FObject;
};

// Makes THalvexObject for the server's class identifier.
class THalvexFactory : public IObjectFactory {
public:
    std::shared_ptr<IDispatchObject> CreateObject(const TGuid& classID) override;
};

} // namespace halvex
