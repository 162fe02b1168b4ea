#pragma once
// The files earlier builds kept a register in (<name>.state and <name>.documents beside its
// database, LegacyStateFile), taken into a new database once: Fill inside the transaction that
// lays the database out, Finish once it is committed (the files renamed *.imported, or moved aside
// when they did not read, and what was left out or refused reported). The lock file and the
// temporary files of earlier builds' processes that ended are removed.
#include "RegisterDatabase.h"

#include <string>

namespace emu {

class LegacyImport {
public:
    explicit LegacyImport(const std::string& database);
    void Fill(RegisterDatabase& db);
    void Finish();

private:
    const std::string database_;
    const std::string stateFile_;
    const std::string documentsFile_;
    bool imported_ = false;
    std::string why_;      // why the files were not taken
    std::string leftOut_;  // what was left out of them
};

} // namespace emu
