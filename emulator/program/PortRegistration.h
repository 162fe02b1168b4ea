#pragma once
// Points COM<n> of the port map at a device path for as long as the object lives, then puts the
// entry back as it was, unless someone else has pointed the number elsewhere meanwhile.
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
    std::string previous_; // the entry's text before, empty when there was none
};

} // namespace emu
