/*
 * Keeps accepted connections in a deque, in the order they connected, each with its accept time
 * and whether anything has arrived on it. Listen does a zero-timeout poll over all of them to set
 * heard. AcceptFrom, DropSilent and TakeHeard each call it before they decide, so a client whose
 * bytes came since the caller's own poll counts as heard. Once heard, a connection is never
 * dropped here; it leaves only through TakeHeard.
 */
#include "WaitingClients.h"

#include <algorithm>
#include <sys/socket.h>

namespace emu {

// A capacity of 0 is raised to 1, so the room always holds at least one connection.
WaitingClients::WaitingClients(int firstRequestMs, std::size_t capacity)
    : firstRequestMs_(firstRequestMs), capacity_(std::max<std::size_t>(capacity, 1))
{
}

void WaitingClients::Listen()
{
    std::vector<pollfd> fds;
    fds.reserve(waiting_.size());
    for (const Waiting& w : waiting_)
        fds.push_back({w.fd.Get(), POLLIN, 0});
    // The poll has a zero timeout; if it fails, every mark stays as it was.
    if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0)
        return;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        // A hang-up or an error counts as heard, so the server takes that client and finds the end
        // when it reads.
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
            waiting_[i].heard = true;
    }
}

bool WaitingClients::MakeRoom()
{
    if (waiting_.size() < capacity_)
        return true;
    Listen();
    // The deque is in connection order, so the oldest silent connection is dropped.
    const auto silent = std::find_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return !w.heard; });
    if (silent == waiting_.end())
        return false; // the others stay in the listen queue until a client is done
    waiting_.erase(silent);
    return true;
}

void WaitingClients::AcceptFrom(int listener)
{
    // Accepts until the listener has no more ready, or the room is full of connections that spoke.
    while (MakeRoom()) {
        common::UniqueFd client(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (!client.Valid())
            return;
        waiting_.push_back({std::move(client), Clock::now(), false});
    }
}

int WaitingClients::DropSilent()
{
    if (firstRequestMs_ <= 0)
        return -1;
    const auto limit = std::chrono::milliseconds(firstRequestMs_);
    const auto now = Clock::now();
    const auto silentTooLong = [&](const Waiting& w) { return !w.heard && now - w.since >= limit; };
    if (std::any_of(waiting_.begin(), waiting_.end(), silentTooLong))
        Listen(); // one whose first bytes came just now stays
    std::erase_if(waiting_, silentTooLong);
    int next = -1;
    for (const Waiting& w : waiting_) {
        if (w.heard)
            continue;
        // For a 10000 ms limit and a connection accepted 9500 ms ago, this gives 500.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.since + limit - now).count();
        next = next < 0 ? static_cast<int>(left) : std::min(next, static_cast<int>(left));
    }
    return next;
}

void WaitingClients::AddPollFds(std::vector<pollfd>& fds) const
{
    for (const Waiting& w : waiting_)
        fds.push_back({w.fd.Get(), POLLIN, 0});
}

bool WaitingClients::Full() const
{
    // If one connection is silent, MakeRoom could drop it, so the room does not count as full and
    // the listener stays polled.
    return waiting_.size() >= capacity_
           && std::all_of(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return w.heard; });
}

common::UniqueFd WaitingClients::TakeHeard()
{
    Listen();
    const auto heard = std::find_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return w.heard; });
    if (heard == waiting_.end())
        return {};
    common::UniqueFd client = std::move(heard->fd);
    waiting_.erase(heard);
    return client;
}

} // namespace emu
