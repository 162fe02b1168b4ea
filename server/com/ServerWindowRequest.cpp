/*
 * Keeps one process-wide show-window handler behind a mutex, plus a dispatch object whose only
 * member, ShowWindow, calls that handler. TLocalObjectFactory serves the window class itself and
 * passes every other class to the Halvex factory.
 */
#include "ServerWindowRequest.h"

#include "HalvexLib.h"

#include <mutex>

namespace halvex {

namespace {

std::mutex gHandlerCS;
std::function<void()> gOnShowRequest;

} // namespace

void ServerWindow::SetOnShowRequest(std::function<void()> handler)
{
    std::lock_guard lock(gHandlerCS);
    gOnShowRequest = std::move(handler);
}

TInvokeResult TServerWindowObject::Invoke(std::int32_t dispID, std::uint16_t flags, std::vector<TVariant>& args)
{
    TInvokeResult r;
    if (dispID != kShowWindowDispID || (flags & (kDispatchMethod | kDispatchPropertyGet)) == 0) {
        r.Status = hr::MemberNotFound;
        r.Error = "no member " + std::to_string(dispID);
        return r;
    }
    if (!args.empty()) {
        r.Status = hr::BadParamCount;
        r.Error = "ShowWindow: wrong number of arguments";
        return r;
    }
    // The handler is copied under the lock and called after the lock is released. A handler that
    // calls SetOnShowRequest therefore does not block on the same mutex, and a replacement cannot
    // destroy it while it runs.
    std::function<void()> handler;
    {
        std::lock_guard lock(gHandlerCS);
        handler = gOnShowRequest;
    }
    if (!handler) {
        r.Status = hr::Fail;
        r.Error = "no window";
        return r;
    }
    handler();
    return r;
}

std::shared_ptr<IDispatchObject> TLocalObjectFactory::CreateObject(const TGuid& classID)
{
    if (classID == ServerWindowClassID())
        return std::make_shared<TServerWindowObject>();
    return FHalvex.CreateObject(classID);
}

} // namespace halvex
