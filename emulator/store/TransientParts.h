#pragma once
// What a register holds only while it runs (Transient), as its database keeps it: parts, each one
// row written only when its bytes changed (the port lock, the receipt under way, the document begun,
// the readings under way... each on its own, so a call writes what it changed), and lists of lines,
// a row a line (the graphics memory, the open receipt's items), so that a line costs the same
// however many there are.
//
// A part's bytes: its layout byte (2), then its fields in any order, each its number, its length
// and its bytes. A field a build does not know (a later build's) is skipped and a field that is not
// there keeps its default, so builds that number their fields alike share a register; a part of
// another layout, or one a build does not know, reads as empty. A field that is known and does not
// read is damage. A field's number is never given to another field.
#include "Transient.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct TransientPart {
    int id; // its row; 0 is the database's generation, never a part
    const char* name;
    // The part's bytes; decode sets the part of a transient from them, false when they do not read.
    std::string (*encode)(const Transient&);
    bool (*decode)(std::string_view, Transient&);
};
const std::vector<TransientPart>& TransientParts();
// The part of a row, or null for one a build does not know.
const TransientPart* FindTransientPart(int id);

// A list of lines a row a line: a map by line number, or a vector by index.
struct TransientLines {
    int id;
    const char* name;
    std::map<int, std::string> Transient::*map = nullptr;
    std::vector<std::string> Transient::*vector = nullptr;
};
const std::vector<TransientLines>& TransientLineLists();
const TransientLines* FindTransientLines(int id);
// The row of a line, and back.
std::int64_t TransientLineRow(int list, int line);
void TransientLineOfRow(std::int64_t row, int& list, int& line);

// How a printed line was printed, as one number.
std::int64_t PrintedFormatCode(const PrintedFormat& format);
PrintedFormat PrintedFormatOf(std::int64_t code);

// The parts of the layout before fields were numbered ("core", "tlv", "journal", "file", each of
// layout 1), as a database of that layout holds them, into t; false when one does not read.
bool DecodeFirstLayoutPart(std::string_view name, std::string_view bytes, Transient& t);

} // namespace emu
