/*
 * Both functions set the driver's line properties, then call PrintLine and return its result code.
 * The black line first works out the permitted width in bytes and refuses anything longer.
 */
#include "DotLines.h"

#include "EError.h"
#include "LangUtils.h"

namespace quorbin {

vontel::Integer PrintHexLine(TDriver& driver, const TPrintFlags& flags, const std::string& hex, int count, bool swapBytes)
{
    // The flags are set first, and PrintLine reads every property as last set on the driver.
    SetPrintFlags(driver, flags);
    driver.setLineDataHex(vontel::FromUtf8(hex));
    driver.setLineNumber(count);
    driver.setLineSwapBytes(swapBytes);
    return driver.PrintLine();
}

vontel::Integer PrintBlackLine(TDriver& driver, int count, int byteCount)
{
    driver.setFontType(1);
    int width = driver.MaxLineWidth();
    // A MaxLineWidth of 0 falls back to the font metrics, using PrintWidth / 8 as the byte limit;
    // for example, 384 gives 48 bytes.
    if (width == 0) {
        TDriver::Check(driver.GetFontMetrics());
        width = driver.PrintWidth() / 8;
    }
    if (byteCount > width) throw common::EError(common::GetRes("Неверная длина линии"));
    // Each 0xFF byte sets all eight dots. A negative byteCount passes the check and gives empty
    // data.
    driver.setLineData(vontel::BytesToText(std::string(static_cast<std::size_t>(std::max(byteCount, 0)), '\xFF')));
    driver.setLineNumber(count);
    return driver.PrintLine();
}

} // namespace quorbin
