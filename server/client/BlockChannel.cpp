/*
 * Sends a request block over the socket and, when a result is wanted, reads blocks until one
 * carries the result bits. Any request the peer sends before that is handed to the interpreter,
 * and its answer is written back before reading on. The socket, the reader on its descriptor and
 * the interpreter reference are set once in the constructor. Any exception during a send or a wait
 * closes the socket, so a later Send fails at once with "not connected".
 */
#include "BlockChannel.h"

#include "Messages.h"
#include "WireFormat.h"

namespace halvex {

// FReader is built on FSocket's descriptor, so it relies on FSocket being declared, and so
// initialised, before it.
TBlockChannel::TBlockChannel(TSocket socket, TDataBlockInterpreter& interpreter)
    : FSocket(std::move(socket)), FReader(FSocket.Fd()), FInterpreter(interpreter)
{
}

std::optional<TDataBlock> TBlockChannel::Send(const TDataBlock& block, bool waitForResult,
                                              std::optional<TDeadline> deadline)
{
    if (!FSocket.Valid())
        throw EConnectionError("not connected");
    try {
        WriteBlock(FSocket.Fd(), block, deadline);
        if (!waitForResult)
            return std::nullopt;
        return AwaitResult(deadline);
    } catch (...) {
        // A call cut off in the middle leaves the stream out of step.
        FSocket.Close();
        throw;
    }
}

TDataBlock TBlockChannel::AwaitResult(std::optional<TDeadline> deadline)
{
    for (;;) {
        std::optional<TDataBlock> received = FReader.Receive(deadline);
        if (!received)
            throw EConnectionError("connection closed by the server");
        // Only a block with the result bits ends the wait; an Error result becomes an exception
        // carrying the server's text.
        if (received->IsResult()) {
            if (received->Action() == TBlockAction::Error) {
                const TStatusResult error = DecodeStatusResult(*received);
                throw EConnectionError("refused by the server: " + error.Error);
            }
            return std::move(*received);
        }
        TDataBlock result;
        try {
            result = FInterpreter.Interpret(*received);
        } catch (const EBlockFormat& e) {
            // A malformed nested request is still answered, with a BadBlock Error block, before
            // the channel gives up and closes.
            WriteBlock(FSocket.Fd(), EncodeResult(TStatusResult{hr::BadBlock, e.what()}, TBlockAction::Error), deadline);
            throw EConnectionError(std::string("bad block from the server: ") + e.what());
        }
        WriteBlock(FSocket.Fd(), result, deadline);
    }
}

} // namespace halvex
