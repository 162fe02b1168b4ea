/*
 * Turns the host's bytes into exchanges of the classic protocol. Feed walks the bytes, passing
 * them to the frame decoder while inFrame_ is set and acting on single control bytes otherwise. A
 * decoded command is acknowledged, run through DeviceCommands, and its framed answer is held in
 * held_ until the host's ACK; an ENQ sends the held answer again. Faults are taken from the shared
 * FaultPlan at fixed points of the exchange, so each due fault spoils one step.
 */
#include "ClassicDevice.h"

namespace emu {

void ClassicDevice::Reset()
{
    inFrame_ = false;
    decoder_.Reset();
}

void ClassicDevice::OtherRate(std::string_view bytes)
{
    // Only an ACK seen outside a frame counts; any partial frame is dropped by Reset either way.
    if (!inFrame_ && !bytes.empty() && bytes.front() == halvex::kACK)
        TakeAck();
    Reset();
}

void ClassicDevice::TakeAck()
{
    // The host took the answer: the exchange is over.
    if (!held_.empty())
        Ended();
    held_.clear();
}

void ClassicDevice::Feed(std::string_view bytes, std::string& out)
{
    while (!bytes.empty()) {
        Began();
        if (inFrame_) {
            const halvex::DecodeResult r = decoder_.Feed(bytes);
            bytes.remove_prefix(r.consumed);
            // The decoder has used up the bytes given; inFrame_ stays set, so a later Feed goes on
            // with the same frame.
            if (r.status == halvex::DecodeStatus::NeedMore)
                return;
            // A frame that could not be decoded gets NAK, and the loop goes on with the bytes
            // after it.
            inFrame_ = false;
            if (r.status == halvex::DecodeStatus::Frame)
                Command(out);
            else
                out += halvex::kNAK;
            continue;
        }
        switch (bytes.front()) {
        case halvex::kENQ:
            bytes.remove_prefix(1);
            Enq(out);
            break;
        case halvex::kACK:
            bytes.remove_prefix(1);
            TakeAck();
            break;
        case halvex::kSTX:
            inFrame_ = true;
            // The STX is left in bytes, so the next pass hands it to the decoder with inFrame_
            // set.
            decoder_.Reset(); // takes the STX itself
            break;
        default: // NAK for a spoilt answer (the host asks again with ENQ), or noise
            bytes.remove_prefix(1);
            break;
        }
    }
}

void ClassicDevice::Enq(std::string& out)
{
    if (faults_.Take(FaultKind::Silence))
        return;
    if (faults_.Take(FaultKind::Garbage))
        out += kGarbageByte;
    // A stale fault applies only when no answer is held; it repeats the last answer frame.
    if (held_.empty() && faults_.Take(FaultKind::Stale))
        held_ = lastAnswer_.empty() ? halvex::MakeClassicFrame({}) : lastAnswer_; // nothing answered yet: no data
    if (held_.empty()) {
        out += halvex::kNAK;
        return;
    }
    out += halvex::kACK;
    SendHeld(out);
}

void ClassicDevice::Command(std::string& out)
{
    if (faults_.Take(FaultKind::Silence))
        return;
    if (faults_.Take(FaultKind::Nak)) {
        out += halvex::kNAK;
        return;
    }
    out += halvex::kACK;
    commands_.Execute(decoder_.Data(), halvex::kMaxClassicData, answer_);
    held_ = halvex::MakeClassicFrame(answer_);
    lastAnswer_ = held_;
    // With Drop the answer stays held but is not sent, so only the host's ENQ can fetch it.
    if (faults_.Take(FaultKind::Drop))
        return;
    SendHeld(out);
}

void ClassicDevice::SendHeld(std::string& out)
{
    out += held_;
    // Inverting the last byte spoils the frame's check while keeping its length.
    if (faults_.Take(FaultKind::BadCheck))
        out.back() = static_cast<char>(~out.back());
}

} // namespace emu
