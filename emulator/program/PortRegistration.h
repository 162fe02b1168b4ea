#pragma once
// Points COM<n> of the port map at a device path for as long as the object lives, then puts the
// entry back as it was, unless someone else has pointed the number elsewhere meanwhile. An entry
// before it that named a device now gone (another emulator's terminal) is not put back, and a map
// left with no entry goes.
#include <optional>
#include <string>

namespace emu {

class PortRegistration {
public:
    // Raises common::EError when the map cannot be written.
    PortRegistration(std::string mapFile, int comNumber, std::string path);
    ~PortRegistration();
    PortRegistration(const PortRegistration&) = delete;
    PortRegistration& operator=(const PortRegistration&) = delete;

private:
    std::string mapFile_;
    int comNumber_;
    std::string path_;
    std::optional<std::string> previous_; // the entry's text before; none when there was none
};

} // namespace emu
