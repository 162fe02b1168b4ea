#pragma once
// The window's end of the change events: handlers that only queue (port or client number and the
// change type), and a drain for the main thread. The wake callback runs on the changing thread
// after each push, without any lock of the queue held; a GUI posts itself a queued call there.
//
//   TChangeQueue queue([this] { QMetaObject::invokeMethod(this, &W::drain, Qt::QueuedConnection); });
//   portsLink.Ports().SetOnChange(queue.PortHandler());
//   clientsLink.Clients().SetOnChange(queue.ClientHandler());
//   void W::drain() { for (const TChangeMessage& m : queue.Drain()) ...; }
#include "ChangeType.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace halvex {

// The two messages of the window: WM_PORTCHANGED and WM_CLIENTCHANGED.
enum class TChangeSource {
    Port,   // WM_PORTCHANGED
    Client, // WM_CLIENTCHANGED
};

inline constexpr std::uint32_t WM_USER = 0x400;
inline constexpr std::uint32_t WM_PORTCHANGED = WM_USER + 100;
inline constexpr std::uint32_t WM_CLIENTCHANGED = WM_USER + 101;

struct TChangeMessage {
    TChangeSource Source = TChangeSource::Port;
    std::int32_t ID = 0; // the port's or client's number
    TChangeType ChangeType = TChangeType::ctChange;
    bool operator==(const TChangeMessage&) const = default;
};

class TChangeQueue {
public:
    explicit TChangeQueue(std::function<void()> wake = {});

    TListEvent PortHandler();
    TListEvent ClientHandler();
    void Push(const TChangeMessage& message);
    // Every message queued so far, oldest first.
    std::vector<TChangeMessage> Drain();

private:
    std::function<void()> FWake;
    std::mutex FMutex;
    std::deque<TChangeMessage> FQueue;
};

} // namespace halvex
