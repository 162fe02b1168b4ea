#pragma once
// The network register's waiting room: connections taken from the listener as they come, so none
// waits in the listen queue behind others, and handed out one at a time, the oldest of those that
// spoke first. One that says nothing within the first-request time is dropped there: a crowd of
// silent connections holds no client up, each waits only for clients that spoke.
#include "UniqueFd.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <poll.h>
#include <vector>

namespace emu {

class WaitingClients {
public:
    // firstRequestMs: how long a connection may stay silent (0: no limit); capacity: connections
    // held at most (a full room makes room by dropping its oldest silent one).
    WaitingClients(int firstRequestMs, std::size_t capacity);

    // Takes every connection the non-blocking listener has ready.
    void AcceptFrom(int listener);
    // Drops the connections silent past the first-request time; the ms until the next one's time
    // is up, -1 when none is waiting for it.
    int DropSilent();
    // The oldest connection that spoke (or hung up), taken out of the room; invalid when none has.
    common::UniqueFd TakeHeard();
    // Adds every waiting connection to a poll set, for its first bytes.
    void AddPollFds(std::vector<pollfd>& fds) const;
    // Full of connections that spoke: the listener's next ones stay in its queue.
    bool Full() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Waiting {
        common::UniqueFd fd;
        Clock::time_point since;
        bool heard = false; // bytes (or its end) arrived
    };
    // Marks the connections that have something to read.
    void Listen();
    bool MakeRoom();

    int firstRequestMs_;
    std::size_t capacity_;
    std::deque<Waiting> waiting_; // in the order they connected
};

} // namespace emu
