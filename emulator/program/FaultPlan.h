#pragma once
// The line faults the emulator plays, each for a count of occasions (docs/kkt-emulator.md):
//   silence      an ENQ or frame that asks for an answer goes unanswered
//   nak          a good command frame is refused (classic: NAK; protocol 2: NAK byte, not run)
//   bad-check    an answer goes out with a wrong LRC or CRC (the good one is kept for a repeat)
//   stale        an old answer is waiting (classic: at the next ENQ; protocol 2: sent instead)
//   garbage      a stray byte 0xFE (classic: before the reply to an ENQ; protocol 2: before an
//                answer frame)
//   drop         a command is run but its answer is not sent (it is kept for a repeat)
//   wrong-frame  protocol 2: the answer carries another frame number, the command is not run
// Thread-safe: a test may add faults while the server runs.
#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace emu {

enum class FaultKind { Silence, Nak, BadCheck, Stale, Garbage, Drop, WrongFrame };
inline constexpr std::size_t kFaultKindCount = 7;

struct Fault {
    FaultKind kind = FaultKind::Silence;
    int count = 1;
};

// "nak", "nak:3" or "nak 3"; nothing (with the reason in error) for anything else.
std::optional<Fault> ParseFault(std::string_view text, std::string& error);
std::string_view FaultName(FaultKind kind);
// Blanks (spaces, tabs, a CR) off both ends: fault texts and control-file lines.
std::string_view TrimBlanks(std::string_view text);

class FaultPlan {
public:
    // Adds to what is left of that kind.
    void Add(const Fault& fault);
    void Clear();
    // True, using up one occasion, when a fault of that kind is due.
    bool Take(FaultKind kind);
    int Remaining(FaultKind kind) const;

private:
    mutable std::mutex mutex_;
    std::array<int, kFaultKindCount> left_{};
};

} // namespace emu
