#pragma once
// A process's memory as the kernel counts it, from /proc/<pid>/status.
#include <charconv>
#include <fstream>
#include <string>
#include <string_view>

namespace bench {

// The field ("VmRSS", "VmHWM") of the process ("self" or a pid) in MB; 0 when it cannot be read.
inline double ProcStatusMb(const std::string& process, std::string_view field)
{
    std::ifstream status("/proc/" + process + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.size() <= field.size() || line.compare(0, field.size(), field) != 0 || line[field.size()] != ':')
            continue;
        // "VmRSS:	   12345 kB"
        const std::size_t digits = line.find_first_of("0123456789", field.size() + 1);
        long long kb = 0;
        if (digits == std::string::npos ||
            std::from_chars(line.data() + digits, line.data() + line.size(), kb).ec != std::errc())
            return 0;
        return static_cast<double>(kb) / 1024.0;
    }
    return 0;
}

} // namespace bench
