#pragma once
// A second start of the server program asks the running server, over the local socket, to show
// its window: it creates the window class and calls ShowWindow. The program hands the request
// to its main thread; the local listener serves this class besides the server's own.
#include "DispatchObject.h"
#include "HalvexDispatch.h"

#include <functional>

namespace halvex {

namespace ServerWindow {
// The handler runs on the connection's thread; without one the request fails ("no window").
void SetOnShowRequest(std::function<void()> handler);
} // namespace ServerWindow

class TServerWindowObject : public IDispatchObject {
public:
    TInvokeResult Invoke(std::int32_t dispID, std::uint16_t flags, std::vector<TVariant>& args) override;
};

// The classes of the local socket: the server's class and the window request.
class TLocalObjectFactory : public IObjectFactory {
public:
    std::shared_ptr<IDispatchObject> CreateObject(const TGuid& classID) override;

private:
    THalvexFactory FHalvex;
};

} // namespace halvex
