#pragma once
// How graphics and barcodes show on the virtual register's tape (Transient::printed, <name>.tape):
// a dot line as "[графика] " and its bytes in hex ("[графика] 01 00 FF"), a barcode as a record of
// its type, data and parameters; nothing is rendered.
#include <string>
#include <string_view>

namespace emu {

std::string GraphicTapeLine(std::string_view bytes);

} // namespace emu
