#pragma once
// The files in which earlier builds kept a register: <name>.state, versions 1 to 4, and from version
// 3 on <name>.documents beside it. A register takes them into its database once (RegisterDatabase).
//
// The state file is text, one "key=value" a line, the rows of DeviceState.cpp; texts hex-coded.
// Version 2 on end the state written whole with "end=<offset of that line>"; version 4 goes on
// with a section for each call's changes ("-key" for a row gone), each ended by "end=<bytes of the
// section before that line>"; a section without its end line is a write that did not finish and
// is left out. Its lines "documents=<bytes>" and "documentsHash=<FNV-1a 64, hex>" say how much of the
// documents file is the state's. The documents file: a header line, then "<hex of the key>=<value>"
// a record, a later record of a key replacing an earlier one. Versions 1 and 2 kept the documents
// among the named values.
#include "DeviceState.h"

#include <string>

namespace emu {

struct LegacyRegister {
    DeviceState state;
    DocumentMap documents;
    // Change sections left out: cut where the file ends, or naming documents that never reached
    // the documents file.
    std::size_t changesLeftOut = 0;
    // Documents the documents file holds past what the state kept names: made by changes left out.
    std::size_t documentsLeftOut = 0;
};

// The register in the texts of a state file and of its documents file (empty when there is none).
// Line ends of a file saved by a Windows editor (CR LF) read as well. False, with why, when they do
// not read: a line that does not read, a file cut in its state written whole, a documents file
// shorter than the state written whole names or not matching it.
bool ReadLegacyRegister(std::string stateText, std::string documentsText, LegacyRegister& out, std::string& why);

} // namespace emu
