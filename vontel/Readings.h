#pragma once
// Readings in pieces: data a register prepares at one call and gives out over later ones (the
// electronic journal's lines, a fiscal document's TLV records, the archive being gathered, the
// notifications, the memory dump, the last receipt's lines). A register keeps one reading of each
// kind, and a request of another caller replaces it. So that no caller is given pieces of
// another's reading, nor told that its own is complete when it was replaced, the register numbers
// every reading it begins (ReadingNumber in the answer, counted on for each kind, never back) and
// the driver names the number of its own reading of that kind in every call of it. A register
// cannot tell the clients of a server apart (they all reach it through one line); the number it
// gave them can. An answer that ends the caller's reading brings the number 0.
#include "Members.h"
#include "Wire.h"

#include <array>
#include <cstddef>
#include <optional>

namespace vontel {

enum class Reading : std::uint8_t { Journal, FiscalDocument, Archive, Notifications, Dump, LastReceipt };
inline constexpr std::size_t kReadingKinds = 6;

// The reading a method begins, goes on with or ends; none for any other method.
std::optional<Reading> ReadingOf(MethodId id);

// The driver's side: the number of its reading of each kind (0: none).
class ReadingNumbers {
public:
    // A call of a reading names the caller's one in its request.
    void Name(MethodId id, Fields& request) const;
    // The number an answer brings (of a reading begun, or 0) becomes the caller's; it is taken out,
    // so the property never shows it.
    void Take(MethodId id, Fields& answer);

private:
    std::array<Integer, kReadingKinds> numbers_{};
};

} // namespace vontel
