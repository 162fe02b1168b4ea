#pragma once
// Where the virtual registers keep their databases: the folder set by SetStateDirectory, else
// $LORVIK_EMULATOR_DIR, else "emulator" in the per-user data folder
// ($XDG_DATA_HOME/LORVIK/Vontel/emulator). Tests point it at a temporary folder.
#include <string>

namespace emu {

std::string StateDirectory();
// An empty folder restores the default.
void SetStateDirectory(std::string folder);
// The database of a virtual register: <folder>/<name>.db. The name is one the port map accepted
// (letters, digits, '_', '-', '.').
std::string DatabaseFileName(const std::string& name);
// Creates the folder of a register's file where missing, each new level readable by its owner only
// (a register holds passwords); the default folder is made so when it was not.
void MakeStateFolder(const std::string& stateFile);
// A register's files are the owner's only: a file some earlier run left readable by others is made so.
inline constexpr unsigned kStateFileMode = 0600;
void MakeStateFilePrivate(const std::string& stateFile);

} // namespace emu
