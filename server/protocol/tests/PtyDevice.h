#pragma once
// A small device on the master side of a pty, in a thread of its own: it answers the classic
// protocol (ENQ, frames, ACK) or protocol 2 (synchronisation, numbered frames) with an answer made
// from the command. An answer stays pending until the host acknowledges it, as on a real device,
// so a host ACK lost on the line shows up as a failed exchange.
#include "ClassicFrame.h"
#include "Frame2.h"
#include "UniqueFd.h"

#include <atomic>
#include <functional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace halvex::testing {

class PtyDevice {
public:
    enum class Protocol { Classic, Protocol2 };
    using AnswerFn = std::function<std::string(const std::string& command)>;

    PtyDevice(common::UniqueFd master, Protocol protocol, AnswerFn answer)
        : FMaster(std::move(master)), FProtocol(protocol), FAnswer(std::move(answer)), FDecoder2(true)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
        FStopRead.Reset(pipeFds[0]);
        FStopWrite.Reset(pipeFds[1]);
        FThread = std::thread([this] { Run(); });
    }
    ~PtyDevice()
    {
        const char stop = 0;
        (void)!::write(FStopWrite.Get(), &stop, 1);
        FThread.join();
    }
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    // The next command frame is taken and then the line goes dead (the master closes).
    void HangUpOnNextCommand() { FHangUp = true; }
    int Commands() const { return FCommands; }

private:
    void Run()
    {
        char buf[4096];
        while (FMaster) {
            pollfd p[2] = {{FMaster.Get(), POLLIN, 0}, {FStopRead.Get(), POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) continue;
            if (p[1].revents) return;
            const ssize_t n = ::read(FMaster.Get(), buf, sizeof buf);
            if (n <= 0) continue;
            std::string_view bytes(buf, static_cast<std::size_t>(n));
            while (!bytes.empty() && FMaster) {
                const std::size_t used = FProtocol == Protocol::Classic ? Classic(bytes) : Protocol2(bytes);
                bytes.remove_prefix(used);
            }
        }
    }

    void Send(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(FMaster.Get(), bytes.data() + done, bytes.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    // Returns the bytes taken.
    std::size_t Classic(std::string_view bytes)
    {
        if (FInFrame) {
            const DecodeResult r = FDecoder.Feed(bytes);
            if (r.status == DecodeStatus::NeedMore) return r.consumed;
            FInFrame = false;
            if (r.status == DecodeStatus::Error) {
                Send(std::string(1, kNAK));
            } else if (!TakeCommand()) {
                return r.consumed;
            } else {
                FPending = MakeClassicFrame(FAnswer(FDecoder.Data()));
                Send(kACK + FPending);
            }
            return r.consumed;
        }
        switch (bytes.front()) {
        case kENQ: Send(FPending.empty() ? std::string(1, kNAK) : kACK + FPending); break;
        case kACK: FPending.clear(); break;
        case kSTX:
            FInFrame = true;
            FDecoder.Reset();
            return 0; // the decoder takes the STX
        default: break; // NAK for a bad answer: the host asks again with ENQ
        }
        return 1;
    }

    std::size_t Protocol2(std::string_view bytes)
    {
        const DecodeResult r = FDecoder2.Feed(bytes);
        if (r.status == DecodeStatus::NeedMore) return r.consumed;
        if (r.status == DecodeStatus::Frame) {
            if (FDecoder2.IsSync()) {
                Send(MakeDataFrame2("", FFrameNumber));
            } else if (TakeCommand()) {
                FFrameNumber = FDecoder2.FrameNumber();
                Send(MakeDataFrame2(FAnswer(FDecoder2.Data()), FFrameNumber));
            }
        }
        FDecoder2.Reset();
        return r.consumed;
    }

    // Counts a command; false when the line went dead instead.
    bool TakeCommand()
    {
        ++FCommands;
        if (!FHangUp.exchange(false)) return true;
        FMaster.Reset();
        return false;
    }

    common::UniqueFd FMaster;
    Protocol FProtocol;
    AnswerFn FAnswer;
    common::UniqueFd FStopRead;
    common::UniqueFd FStopWrite;
    std::atomic<bool> FHangUp{false};
    std::atomic<int> FCommands{0};
    bool FInFrame = false;
    ClassicFrameDecoder FDecoder;
    Frame2Decoder FDecoder2;
    std::string FPending;
    std::uint16_t FFrameNumber = 0x7FF0;
    std::thread FThread;
};

} // namespace halvex::testing
