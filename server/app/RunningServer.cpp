/*
 * Finds out whether a server already answers on the local Unix socket. Asking it to show its
 * window is a three-step exchange over a block channel: create the window object by its class ID,
 * invoke its show method on the returned handle, then release the handle. All three steps share
 * one deadline. Any exception during that exchange reads as Refused.
 */
#include "RunningServer.h"

#include "BlockChannel.h"
#include "ComRegistration.h"
#include "HalvexLib.h"
#include "Messages.h"

namespace halvex {

TRunningServer FindRunningServer(bool showWindow, std::chrono::milliseconds timeout)
{
    TSocket socket;
    try {
        socket = ConnectUnix(LocalServerSocketPath());
    } catch (const EConnectionError&) {
        // No server, or a socket folder this program will refuse as well when it listens.
        return TRunningServer::None;
    }
    // A successful connect is all a plain check needs to report Running.
    if (!showWindow) return TRunningServer::Running;
    try {
        // One deadline covers all three requests, so the timeout bounds the whole exchange, not
        // each request.
        const TDeadline deadline = std::chrono::steady_clock::now() + timeout;
        TDataBlockInterpreter none(nullptr);
        TBlockChannel channel(std::move(socket), none);
        const TCreateResult created =
            DecodeCreateResult(*channel.Send(EncodeRequest(TCreateRequest{ServerWindowClassID()}), true, deadline));
        if (created.Status != hr::Ok) return TRunningServer::Refused;
        TInvokeRequest show;
        show.Handle = created.Handle;
        show.DispID = kShowWindowDispID;
        const TInvokeResult shown = DecodeInvokeResult(*channel.Send(EncodeRequest(show), true, deadline));
        // The release reply is not decoded; the result depends on the show call alone.
        channel.Send(EncodeRequest(TReleaseRequest{created.Handle}), true, deadline);
        return shown.Status == hr::Ok ? TRunningServer::Running : TRunningServer::Refused;
    } catch (const std::exception&) {
        return TRunningServer::Refused;
    }
}

} // namespace halvex
