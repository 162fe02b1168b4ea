#pragma once
// The registration report: the full report after a registration and the short preview before it,
// both built from the registration parameters.
#include "RegParams.h"
#include "Slip.h"

#include <QList>

#include <cstdint>

namespace pellingo {

// Appends the report; full adds the head block (title, date, document number, fiscal sign).
void PrintRegReport(TSlip& slip, const TRegParams& params, bool full);
struct TReasonCodeEx {
    int Bit;
    QString Text; // translated
};
// The extended reasons for changed registration data, in bit order (bits 0..21 and 31).
QList<TReasonCodeEx> ReasonCodesEx();
// Appends the heading and one line per extended reason code set in codes.
void PrintReasonCodesEx(TSlip& slip, std::uint32_t codes);

// The slip of the report page: right-aligned, width the characters per line of the printer.
TSlip MakeReportSlip(int charsPerLine);
// The slip of the registration page's preview: 80 wide, labels padded to 24.
TSlip MakePreviewSlip();
// Characters per line of a printer font: printWidth / charWidth; 40 when the font reports no
// character width or a print width narrower than one character.
int CharsPerLine(int printWidth, int charWidth);

} // namespace pellingo
