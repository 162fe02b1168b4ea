#pragma once
// The reports of a register about its database: one refused and moved aside, a change that could not
// be saved. A program installs one reporter to show them to its user (in the user's language, as
// the texts are); standard error when none is.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace emu {

using StateFileReporter = std::function<void(const std::string& message)>;
void SetStateFileReporter(StateFileReporter reporter);
void ReportStateFile(const std::string& message);
// Reports made on this thread while one of these lives are delivered when the outermost goes, so a
// reporter that waits for its user holds no call of the register, and no other process, meanwhile.
class HeldStateFileReports {
public:
    HeldStateFileReports();
    ~HeldStateFileReports();
    HeldStateFileReports(const HeldStateFileReports&) = delete;
    HeldStateFileReports& operator=(const HeldStateFileReports&) = delete;

private:
    friend void ReportStateFile(const std::string& message);
    std::vector<std::string> held_;
    bool outermost_ = false;
};

// A register's database grows by a few kilobytes a receipt; past this bound a change is refused as
// a register whose memory is full refuses it (kMemoryFull), some fifty thousand receipts on.
inline constexpr std::uintmax_t kMaxStateFileBytes = 128u * 1024 * 1024;
// The bound in force: kMaxStateFileBytes, or what a test set (0: back to the default).
std::uintmax_t MaxStateFileBytes();
void SetMaxStateFileBytes(std::uintmax_t bytes);

} // namespace emu
