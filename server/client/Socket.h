#pragma once
// Stream sockets for the wire protocol: an owning handle, whole writes with a deadline, and a
// reader that turns the bytes of one connection into blocks.
#include "DataBlock.h"

#include <chrono>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace halvex {

using TDeadline = std::chrono::steady_clock::time_point;

// The connection failed, closed or timed out. what() is the detail for the log.
class EConnectionError : public std::runtime_error {
public:
    explicit EConnectionError(const std::string& what, int error = 0) : std::runtime_error(what), FError(error) {}
    // The system's error number, 0 when there is none.
    int Error() const { return FError; }

private:
    int FError;
};

// Owns one socket descriptor: move-only, closed by the destructor.
class TSocket {
public:
    TSocket() = default;
    explicit TSocket(int fd) : FFd(fd) {}
    TSocket(TSocket&& other) noexcept;
    TSocket& operator=(TSocket&& other) noexcept;
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    ~TSocket();

    int Fd() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    void Close();

private:
    int FFd = -1;
};

// Milliseconds left until the deadline for poll (0 when it passed; -1 for no deadline).
int PollTimeout(std::optional<TDeadline> deadline);

// Writes every byte, waiting for room until the deadline. Raises EConnectionError.
void WriteAll(int fd, std::string_view data, std::optional<TDeadline> deadline);
// Encodes and writes one block.
void WriteBlock(int fd, const TDataBlock& block, std::optional<TDeadline> deadline);

// Reads whatever the socket holds and splits it into blocks.
class TBlockReader {
public:
    enum class TFill {
        Blocks, // zero or more blocks became ready
        Closed, // the peer closed the connection
        Error,  // a bad block (BlockError tells which) or a failed read
    };

    explicit TBlockReader(int fd) : FFd(fd) {}
    // One read of what is there; call when the socket is readable.
    TFill Fill();
    bool HasBlock() const { return !FReady.empty(); }
    TDataBlock Next();
    TBlockError BlockError() const { return FError; }
    // Waits until a block is ready; null when the peer closed. Raises EConnectionError for a
    // time-out, a failed read or a bad block.
    std::optional<TDataBlock> Receive(std::optional<TDeadline> deadline);

private:
    int FFd;
    TBlockDecoder FDecoder;
    std::deque<TDataBlock> FReady;
    TBlockError FError = TBlockError::None;
};

// Connections to a server.
TSocket ConnectTcp(const std::string& host, int port, std::chrono::milliseconds timeout);
TSocket ConnectUnix(const std::string& path);

} // namespace halvex
