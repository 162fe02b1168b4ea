/*
 * Supplies an automation object for wire tests, a factory that builds it only for one fixed class
 * identifier, and a connected socket pair. The factory hands each object a pointer to its own
 * alive counter. The object raises the counter when constructed and lowers it when destroyed, so
 * tests can see exactly when the interpreter lets an object go.
 */
#pragma once
// A small object and factory for tests of the wire: member 1 adds two numbers, member 2 appends
// "!" to a by-reference text, member 3 raises.
#include "BlockInterpreter.h"
#include "Socket.h"

#include <stdexcept>
#include <sys/socket.h>

namespace halvex::testing {

class AddObject : public IDispatchObject {
public:
    explicit AddObject(int* alive = nullptr) : FAlive(alive)
    {
        if (FAlive)
            ++*FAlive;
    }
    ~AddObject() override
    {
        if (FAlive)
            --*FAlive;
    }
    // The flags argument is ignored. Member 2 uses at(0), so calling it with no argument throws
    // std::out_of_range rather than reading past the vector.
    TInvokeResult Invoke(std::int32_t dispID, std::uint16_t, std::vector<TVariant>& args) override
    {
        TInvokeResult r;
        switch (dispID) {
        case 1:
            if (args.size() != 2 || !args[0].IsInt() || !args[1].IsInt())
                r.Status = hr::TypeMismatch;
            else
                r.Result = args[0].Int() + args[1].Int();
            break;
        // Writing Value on the caller's vector is what makes the change visible as an out value.
        case 2: args.at(0).Value = args.at(0).Text() + "!"; break;
        case 3: throw std::runtime_error("member raised");
        default: r.Status = hr::MemberNotFound;
        }
        return r;
    }

private:
    int* FAlive;
};

inline TGuid AddClassID()
{
    // The literal is well formed, so Parse yields a value to dereference.
    return *TGuid::Parse("{11111111-2222-3333-4444-555555555555}");
}

class AddFactory : public IObjectFactory {
public:
    std::shared_ptr<IDispatchObject> CreateObject(const TGuid& classID) override
    {
        // Any other identifier gives null, which the interpreter reports as ClassNotRegistered.
        return classID == AddClassID() ? std::make_shared<AddObject>(&alive) : nullptr;
    }
    int alive = 0;
};

// Two connected stream sockets.
inline std::pair<TSocket, TSocket> SocketPair()
{
    int fds[2];
    // SOCK_CLOEXEC keeps the descriptors from passing into programs started by exec.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        throw std::runtime_error("socketpair failed");
    return {TSocket(fds[0]), TSocket(fds[1])};
}

} // namespace halvex::testing
