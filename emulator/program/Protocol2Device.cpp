#include "Protocol2Device.h"

namespace emu {

void Protocol2Device::Reset()
{
    decoder_.Reset();
}

void Protocol2Device::Feed(std::string_view bytes, std::string& out)
{
    while (!bytes.empty()) {
        Began();
        // A raw 0x8F only ever starts a frame: one inside an unfinished frame means the host gave
        // that frame up and sends anew. Bytes before a frame are noise.
        const std::size_t start = bytes.find(halvex::kFrame2Start);
        std::size_t span = bytes.size();
        if (decoder_.CurrentPhase() == halvex::Frame2Decoder::Phase::Start) {
            if (start == std::string_view::npos)
                return;
            span = start + 1;
        } else if (start == 0) {
            decoder_.Reset();
            continue;
        } else if (start != std::string_view::npos) {
            span = start;
        }
        const halvex::DecodeResult r = decoder_.Feed(bytes.substr(0, span));
        bytes.remove_prefix(r.consumed);
        if (r.status == halvex::DecodeStatus::NeedMore)
            continue;
        if (r.status == halvex::DecodeStatus::Frame)
            Take(out);
        decoder_.Reset();
    }
}

void Protocol2Device::Take(std::string& out)
{
    if (faults_.Take(FaultKind::Silence))
        return;
    if (decoder_.IsSync()) {
        SendFrame({}, lastFrame_, out);
        return;
    }
    Command(decoder_.FrameNumber(), decoder_.Data(), out);
}

void Protocol2Device::Command(std::uint16_t frame, const std::string& data, std::string& out)
{
    if (faults_.Take(FaultKind::Nak)) {
        out += halvex::kNAK;
        Ended();
        return;
    }
    if (faults_.Take(FaultKind::WrongFrame)) {
        SendFrame(lastAnswer_, static_cast<std::uint16_t>(frame + 1), out);
        return;
    }
    if (faults_.Take(FaultKind::Stale)) {
        // The answer to the command before, under its own number (never the one just asked for).
        SendFrame(lastAnswer_, lastFrame_ != frame ? lastFrame_ : static_cast<std::uint16_t>(frame - 1), out);
        return;
    }
    if (!(answered_ && frame == lastFrame_ && data == lastCommand_)) {
        commands_.Execute(data, halvex::kMaxFrame2Data, lastAnswer_);
        lastCommand_ = data;
        lastFrame_ = frame;
        answered_ = true;
    }
    if (faults_.Take(FaultKind::Drop))
        return;
    if (faults_.Take(FaultKind::Garbage))
        out += kGarbageByte;
    SendFrame(lastAnswer_, frame, out);
}

void Protocol2Device::SendFrame(std::string_view data, std::uint16_t frame, std::string& out)
{
    // Protocol 2 ends an exchange with the device's answer.
    Ended();
    const std::string good = halvex::MakeDataFrame2(data, frame);
    if (!faults_.Take(FaultKind::BadCheck)) {
        out += good;
        return;
    }
    std::string body = halvex::UnstuffBytes(std::string_view(good).substr(1));
    body.back() = static_cast<char>(~body.back());
    out += halvex::kFrame2Start;
    out += halvex::StuffBytes(body);
}

} // namespace emu
