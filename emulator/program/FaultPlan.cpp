/*
 * Parses fault texts and keeps the count of occasions left for each fault kind. Names map to
 * FaultKind by their position in kNames, so that array's order must match the enum. FaultPlan
 * guards its array of counts with a mutex, so Add, Clear, Take and Remaining may be called from
 * different threads.
 */
#include "FaultPlan.h"

#include <algorithm>
#include <charconv>

namespace emu {

namespace {

constexpr std::string_view kNames[kFaultKindCount] = {
    "silence", "nak", "bad-check", "stale", "garbage", "drop", "wrong-frame",
};
// A count bound that keeps sums far from overflow and a typo from silencing a device for good.
constexpr int kMaxCount = 1000000;

} // namespace

std::string_view TrimBlanks(std::string_view s)
{
    // Only space, tab and CR count as blanks; '\n' is left in place.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string_view FaultName(FaultKind kind)
{
    return kNames[static_cast<std::size_t>(kind)];
}

std::optional<Fault> ParseFault(std::string_view text, std::string& error)
{
    text = TrimBlanks(text);
    // The name ends at the first ':', space or tab, so "nak:3", "nak 3" and "nak" all give "nak".
    // With no separator the count stays at its default of 1.
    const std::size_t split = text.find_first_of(": \t");
    const std::string_view name = text.substr(0, split);
    Fault fault;
    bool known = false;
    for (std::size_t i = 0; i < kFaultKindCount; ++i) {
        if (name == kNames[i]) {
            fault.kind = static_cast<FaultKind>(i);
            known = true;
        }
    }
    if (!known) {
        error = "unknown fault \"" + std::string(name) + "\"";
        return std::nullopt;
    }
    if (split != std::string_view::npos) {
        const std::string_view count = TrimBlanks(text.substr(split + 1));
        // The whole remainder must be a number in 1..kMaxCount: "nak:" and "nak: 3x" both fail.
        const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), fault.count);
        if (ec != std::errc() || end != count.data() + count.size() || fault.count < 1 || fault.count > kMaxCount) {
            error = "bad count \"" + std::string(count) + "\" for fault " + std::string(name);
            return std::nullopt;
        }
    }
    return fault;
}

void FaultPlan::Add(const Fault& fault)
{
    std::lock_guard lock(mutex_);
    int& left = left_[static_cast<std::size_t>(fault.kind)];
    // Counts saturate at kMaxCount: adding 1000 to 999500 leaves 1000000.
    left = std::min(left + fault.count, kMaxCount);
}

void FaultPlan::Clear()
{
    std::lock_guard lock(mutex_);
    left_.fill(0);
}

bool FaultPlan::Take(FaultKind kind)
{
    std::lock_guard lock(mutex_);
    int& left = left_[static_cast<std::size_t>(kind)];
    // A zero count means the fault is not due, so a count never goes below zero.
    if (left == 0)
        return false;
    --left;
    return true;
}

int FaultPlan::Remaining(FaultKind kind) const
{
    std::lock_guard lock(mutex_);
    return left_[static_cast<std::size_t>(kind)];
}

} // namespace emu
