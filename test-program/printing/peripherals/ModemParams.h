#pragma once
// The modem's parameters as the page lists them: number, read and write flags, name.
#include <QString>

#include <array>

namespace quorbin {

struct TModemParam {
    const char* Name;
    int Number;
    bool R; // readable
    bool W; // writable
};

extern const std::array<TModemParam, 43> kModemParams;

// "[R]", "[RW]" or "[W]".
QString ModemFlagText(const TModemParam& param);
// "1 [RW] пин-код  сим карты": the number, the flags and the name.
QString ModemItemText(const TModemParam& param);

} // namespace quorbin
