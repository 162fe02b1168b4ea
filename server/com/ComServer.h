#pragma once
// The class registration and start modes of the server: the registration switches write or remove
// the registration file through which a client starts the server, and -Embedding marks a start by
// a client, which ends the server once its last object is released.
//
//   switch (HandleComSwitches(args, GetModuleFileName())) {
//   case TComStart::Registered: case TComStart::Unregistered: return 0;     // nothing else runs
//   case TComStart::Embedding: ComObjects::SetOnLastRelease(quitTheApplication); break;
//   case TComStart::Normal: break;
//   }
#include <string>
#include <vector>

namespace halvex {

enum class TComStart {
    Normal,       // started by the user
    Embedding,    // started by a client
    Registered,   // a registration switch ran; the program ends
    Unregistered, // an unregistration switch ran; the program ends
};

// Looks at every argument for "RegServer", "UnregServer", "RegServerPerUser", "UnregServerPerUser"
// and "Embedding", case-insensitive, after one switch character ('-' or '/'). Registration
// raises common::EError when the file cannot be written.
TComStart HandleComSwitches(const std::vector<std::string>& args, const std::string& programPath);

// UpdateRegistry: writes (or removes) the class, its type library, ProgID and description.
void UpdateRegistry(bool doRegister, const std::string& programPath);

} // namespace halvex
