#pragma once
// One end of a connection that makes calls: a request goes out and the answer is awaited, while
// requests the peer sends in the meantime (nested calls) are carried out and answered.
#include "BlockInterpreter.h"
#include "Socket.h"

#include <optional>

namespace halvex {

class TBlockChannel {
public:
    // interpreter carries out the peer's nested requests; it must outlive the channel.
    TBlockChannel(TSocket socket, TDataBlockInterpreter& interpreter);

    // Sends the block; when waitForResult, receives blocks until one carries the result bits and
    // returns it. Raises EConnectionError when the peer closes, sends an Error block or a bad
    // block, or the deadline passes; the channel is closed then.
    std::optional<TDataBlock> Send(const TDataBlock& block, bool waitForResult, std::optional<TDeadline> deadline);
    bool Connected() const { return FSocket.Valid(); }
    void Close() { FSocket.Close(); }

private:
    TDataBlock AwaitResult(std::optional<TDeadline> deadline);

    TSocket FSocket;
    TBlockReader FReader;
    TDataBlockInterpreter& FInterpreter;
};

} // namespace halvex
