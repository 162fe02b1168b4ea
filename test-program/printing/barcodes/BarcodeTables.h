#pragma once
// The data of the barcode pages: the printer's barcode types, the samples printed by "Печатать все
// штрих-коды", and the 2D types with the captions of their five parameters.
#include <array>
#include <string>
#include <vector>

namespace quorbin {

struct TBarcode {
    int BarcodeType;
    const char* Description;
};
// The printer's own barcodes, in list order (18 rows).
extern const std::array<TBarcode, 18> kPrinterBarcodes;

struct TBarcodeParams {
    std::string Text;    // the caption printed above the barcode
    std::string Barcode; // the data
    int BarcodeType;
};
// The first n digits of 1234567890 repeated.
std::string DigitCycle(int n);
// The 17 samples, one per printer type except CODE32.
std::vector<TBarcodeParams> AllBarcodeSamples();

struct T2DBarcodeType {
    const char* Name;
    int Code;
    std::array<const char*, 5> Captions; // of "Параметр 1:" … "Параметр 5:"
};
// "PDF 417", "DATAMATRIX", "AZTEC", "QR Code", "ЕГАИС", in list order.
extern const std::array<T2DBarcodeType, 5> k2DBarcodeTypes;

} // namespace quorbin
