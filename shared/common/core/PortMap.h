#pragma once
// COM port numbers to what stands behind them on this machine. The map lives in
// $XDG_CONFIG_HOME/Lorvik/ports.ini (~/.config/Lorvik/ports.ini), section [Ports]:
//   COM1=virtual            the in-process virtual register named "COM1" (the default for COM1)
//   COM3=virtual:bench      the virtual register named "bench" (letters, digits, '_', '-', '.')
//   COM2=/dev/ttyUSB0       a serial device or pseudo-terminal (an absolute path under /dev or /tmp...)
// A number without an entry is the virtual register for COM1 and /dev/ttyS<n-1> for any other.
// The driver stand-in, the server and the wizards all resolve ports here.
#include <string>
#include <vector>

namespace common {

struct PortTarget {
    enum class Kind { Virtual, Device, Invalid };
    Kind kind = Kind::Invalid;
    std::string name;  // Virtual: the virtual register's name
    std::string path;  // Device: the device path
    std::string error; // Invalid: why the entry cannot be used
};

class PortMap {
public:
    static constexpr int kMinPort = 1;
    static constexpr int kMaxPort = 256;

    // The map file under the settings folder.
    static std::string DefaultFileName();
    explicit PortMap(std::string fileName = DefaultFileName());

    const std::string& fileName() const { return fileName_; }
    // Where COM<number> leads. Numbers outside 1..256 are Invalid.
    PortTarget Target(int number) const;
    // The text stored for a number ("virtual", "virtual:name" or a path); empty removes the entry.
    // Raises common::EError when the value is not a valid target or the file cannot be written.
    void SetTarget(int number, const std::string& value);
    // The ports worth listing: the ones that lead to a virtual register or to an existing device.
    std::vector<int> PortNumbers() const;

    // Parses one entry's text; used by Target and to validate SetTarget.
    static PortTarget ParseTarget(int number, const std::string& value);

private:
    std::string content() const;
    std::string fileName_;
};

} // namespace common
