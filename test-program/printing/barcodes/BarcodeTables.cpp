/*
 * Holds the fixed data behind the barcode pages: the printer's barcode table, the samples for
 * printing every type, and the 2D types with their five parameter captions. Captions are stored
 * untranslated through tr_noop, and the pages translate them with GetResQ when they show them.
 */
#include "BarcodeTables.h"

namespace quorbin {

namespace {
// Marks a caption for the catalogue; the page translates it when it shows it.
constexpr const char* tr_noop(const char* text)
{
    return text;
}
} // namespace

// The type codes skip 9, 18 and 19, so a list index is not a type code. For example, list index 17
// is CODE32, which has code 20.
const std::array<TBarcode, 18> kPrinterBarcodes = {{
    {0, "UPC-A"},
    {1, "UPC-E"},
    {2, "EAN13 (JAN)"},
    {3, "EAN8 (JAN)"},
    {4, "CODE39"},
    {5, "ITF"},
    {6, "CODABAR"},
    {7, "CODE93"},
    {8, "CODE128"},
    {10, "PDF417"},
    {11, "GS1 Omnidirectional"},
    {12, "GS1 Truncated"},
    {13, "GS1 Limited"},
    {14, "GS1 Expanded"},
    {15, "GS1 Stacked"},
    {16, "GS1 Stacked Omnidirectional"},
    {17, "GS1 Expanded Stacked"},
    {20, "CODE32"},
}};

std::string DigitCycle(int n)
{
    std::string digits;
    // Each character is digit i+1 modulo 10, so DigitCycle(12) gives 123456789012. A zero or
    // negative n gives an empty string.
    for (int i = 0; i < n; ++i) digits += static_cast<char>('0' + (i + 1) % 10);
    return digits;
}

std::vector<TBarcodeParams> AllBarcodeSamples()
{
    const std::string d12 = DigitCycle(12);
    const std::string d13 = DigitCycle(13);
    // Most samples use the 12-digit string. EAN8 gets 7 digits, and the GS1 types other than the
    // two Expanded ones get 13. The CODABAR data is wrapped in A and D.
    return {
        {"UPC-A: ", d12, 0},
        {"UPC-E: ", d12, 1},
        {"EAN13: ", d12, 2},
        {"EAN8: ", DigitCycle(7), 3},
        {"CODE39: ", d12, 4},
        {"ITF25: ", d12, 5},
        {"CODABAR: ", "A" + d12 + "D", 6},
        {"CODE93: ", d12, 7},
        {"CODE128: ", d12, 8},
        {"PDF417: ", d12, 10},
        {"GS1 DataBar Omnidirectional: ", d13, 11},
        {"GS1 DataBar Truncated: ", d13, 12},
        {"GS1 DataBar Limited: ", d13, 13},
        {"GS1 DataBar Expanded: ", d12, 14},
        {"GS1 DataBar Stacked: ", d13, 15},
        {"GS1 DataBar Stacked Omnidirectional: ", d13, 16},
        {"GS1 DataBar Expanded Stacked: ", d12, 17},
    };
}

namespace {
// The QR Code row and the ЕГАИС row share these captions, so both show the same five labels.
constexpr std::array<const char*, 5> kQRCaptions = {tr_noop("Версия, 0=авто:"), tr_noop("Маска, 0=авто:"),
                                                    tr_noop("Размер точки, 3-8:"), tr_noop("Не используется"),
                                                    tr_noop("Ур. коррекц. ошибок, 0-3:")};
} // namespace

// Code is the value the 2D page sends as BarcodeType, so the ЕГАИС row at index 4 sends 131. The
// names are also passed through GetResQ when the list is filled.
const std::array<T2DBarcodeType, 5> k2DBarcodeTypes = {{
    {"PDF 417",
     0,
     {tr_noop("Количество столбцов:"), tr_noop("Количество рядов:"), tr_noop("Ширина:"), tr_noop("Высота:"),
      tr_noop("Ур. коррекц. ошибок:")}},
    {"DATAMATRIX",
     1,
     {tr_noop("Схема кодирования:"), tr_noop("Поворот:"), tr_noop("Размер точки:"), tr_noop("Размер символа:"),
      tr_noop("Не используется")}},
    {"AZTEC",
     2,
     {tr_noop("Схема кодирования:"), tr_noop("Не используется"), tr_noop("Размер точки:"), tr_noop("Размер символа:"),
      tr_noop("Ур. коррекц. ошибок:")}},
    {"QR Code", 3, kQRCaptions},
    {tr_noop("ЕГАИС"), 131, kQRCaptions},
}};

} // namespace quorbin
