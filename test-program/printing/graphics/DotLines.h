#pragma once
// The two dot lines of "Линия": a line given in hex, and a solid black line whose length is checked
// against the printer's width first.
#include "GraphicsLoader.h"

#include <string>

namespace quorbin {

// The five flags, LineDataHex, LineNumber := count, LineSwapBytes, then PrintLine; its result.
vontel::Integer PrintHexLine(TDriver& driver, const TPrintFlags& flags, const std::string& hex, int count, bool swapBytes);

// FontType := 1; the permitted width is MaxLineWidth, or PrintWidth div 8 from GetFontMetrics when
// that is 0 (checked). More than that many bytes raises EError "Неверная длина линии" before
// anything is sent; otherwise byteCount bytes of 255, count lines, PrintLine; its result.
vontel::Integer PrintBlackLine(TDriver& driver, int count, int byteCount);

} // namespace quorbin
