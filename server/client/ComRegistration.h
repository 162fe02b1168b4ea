#pragma once
// Where a client finds the server on this computer: the local socket it listens on, and the
// registration file that names the program to start when none listens (the class registration
// of the platform, written and removed by the server's registration switches).
//
//   $XDG_RUNTIME_DIR/lorvik/halvex.sock             (or /tmp/lorvik-<uid>/halvex.sock)
//   $XDG_DATA_HOME/Lorvik/classes/{class id}.ini     (or ~/.local/share/Lorvik/classes/...)
#include "Guid.h"

#include <optional>
#include <string>

namespace halvex {

// The local socket's path; its folder is created with mode 0700 when missing. Raises
// EConnectionError when the folder is not a folder of this user that only this user can enter
// (someone else could have put it there to catch the clients).
std::string LocalServerSocketPath();

struct TClassRegistration {
    std::string ClassID;     // braced
    std::string ProgID;
    std::string Description;
    std::string ServerPath;  // absolute path of the server program
    std::string TypeLib;     // braced identifier and version, "{...} 3.1"
};

std::string RegistrationFileName(const TGuid& classID);
// Raises common::EError when the file cannot be written.
void WriteRegistration(const TGuid& classID, const TClassRegistration& registration);
// False when there was none.
bool RemoveRegistration(const TGuid& classID);
// Nullopt when there is none. Raises EConnectionError, saying why, when the file is not this user's
// own or others may change it.
std::optional<TClassRegistration> ReadRegistration(const TGuid& classID);

} // namespace halvex
