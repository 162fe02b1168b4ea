#pragma once
#include <string>

namespace common {

// The user's home folder: $HOME, or the account's folder from the password database when HOME is
// unset or empty; "/" when neither tells it (never a folder shared by all users).
std::string UserHomeFolder();
// $XDG_CONFIG_HOME, or <home>/.config when it is unset, empty or relative.
std::string UserConfigHome();
// $XDG_DATA_HOME, or <home>/.local/share when it is unset, empty or relative.
std::string UserDataHome();

// The per-user data folder: $XDG_DATA_HOME/LORVIK/Vontel, or ~/.local/share/LORVIK/Vontel when
// XDG_DATA_HOME is unset, empty or relative. Missing levels are created; no trailing '/'.
std::string GetUserLorvikPath();
// The file of that name in the per-user data folder. When it does not exist yet and formerFile
// (where an earlier version kept it, beside the program) does, that one is copied there first, so
// what it held is kept; the copy is its owner's only, and a link in its place is not written
// through. The former file itself is left alone.
std::string UserDataFile(const std::string& name, const std::string& formerFile);

} // namespace common
