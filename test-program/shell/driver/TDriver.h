#pragma once
// Quorbin's driver object: the driver with the helpers that several pages share (device tables
// with tables 18 and 19 renumbered, model parameters and the capability queries built on them,
// amount text, fiscal-storage tags). Every helper that calls a method passes its result to Check,
// which ends the page handler silently (EAbort) on a non-zero code; ReadTableDef does not.
#include "EAbort.h"
#include "Vontel.h"

#include <string>

namespace quorbin {

class TDriver : public vontel::Vontel {
public:
    // Throws EAbort when the code is not 0.
    static void Check(vontel::Integer resultCode);

    // Device tables.
    // 18 becomes model parameter 72, 19 model parameter 73; other numbers stay.
    vontel::Integer CorrectTableNumber(vontel::Integer table);
    vontel::Integer ReadTableInt(vontel::Integer table, vontel::Integer row, vontel::Integer field);
    // The text after its trip through the 8-bit code page (what it lacks reads '?').
    vontel::Text ReadTableStr(vontel::Integer table, vontel::Integer row, vontel::Integer field);
    // The table as given, not renumbered; Default when the read fails, without aborting.
    vontel::Integer ReadTableDef(vontel::Integer table, vontel::Integer row, vontel::Integer field,
                                 vontel::Integer defaultValue);
    // The table as given, not renumbered.
    void WriteTableInt(vontel::Integer table, vontel::Integer row, vontel::Integer field, vontel::Integer value);

    // Model parameters. ReadIntParam takes the value's text as an integer (a Boolean value is
    // "True" and raises vontel::ConversionError); ReadBoolParam tells whether the value is True.
    vontel::Integer ReadIntParam(vontel::Integer paramId);
    bool ReadBoolParam(vontel::Integer paramId);

    // The named queries, one model parameter each.
#define QUORBIN_MODEL_QUERIES(BOOL, INT)                                                                               \
    BOOL(CapJrnSensor, 1)                                                                                              \
    BOOL(CapJrnOpticalSensor, 2)                                                                                       \
    BOOL(CapJrnLeverSensor, 3)                                                                                         \
    BOOL(CapRecSensor, 4)                                                                                              \
    BOOL(CapRecOpticalSensor, 5)                                                                                       \
    BOOL(CapRecLeverSensor, 6)                                                                                         \
    BOOL(CapSlpDocumentHiSensor, 7)                                                                                    \
    BOOL(CapSlpDocumentLoSensor, 8)                                                                                    \
    BOOL(CapCoverSensor, 9)                                                                                            \
    BOOL(CapEKLZOverflowSensor, 10)                                                                                    \
    BOOL(CapTaxCalc, 11)                                                                                               \
    INT(TaxCalcField, 12)                                                                                              \
    BOOL(CapCashDrawerAsPresenter, 13)                                                                                 \
    BOOL(CapCashDrawerSensor, 14)                                                                                      \
    BOOL(CapPrsPaperInSensor, 15)                                                                                      \
    BOOL(CapPrsPaperOutSensor, 16)                                                                                     \
    BOOL(CapPresenter, 17)                                                                                             \
    BOOL(CapPresenterCommands, 18)                                                                                     \
    BOOL(CapBillAcceptor, 19)                                                                                          \
    BOOL(CapSlip, 20)                                                                                                  \
    BOOL(CapNonfiscalDocument, 21)                                                                                     \
    BOOL(CapJournal, 22)                                                                                               \
    BOOL(CapTaxKeyboard, 23)                                                                                           \
    INT(Font1Width, 24)                                                                                                \
    INT(Font2Width, 25)                                                                                                \
    BOOL(SwapLineBytes, 26)                                                                                            \
    INT(FirstDrawLine, 27)                                                                                             \
    BOOL(CapRedaRura, 28)                                                                                              \
    INT(InnDigitCount, 29)                                                                                             \
    INT(RnmDigitCount, 30)                                                                                             \
    INT(GetModelID, 32)                                                                                                \
    BOOL(CapEJournal, 34)                                                                                              \
    BOOL(GetCapEJournal, 34)                                                                                           \
    BOOL(CapCutterPresent, 35)                                                                                         \
    INT(DefaultTaxPassword, 36)                                                                                        \
    INT(DefaultSysPassword, 37)                                                                                        \
    INT(LongRnmDigitCount, 38)                                                                                         \
    INT(LongSerialDigitCount, 39)                                                                                      \
    BOOL(CapTaxPasswordLock, 40)                                                                                       \
    BOOL(CapInnLeadingZeros, 41)                                                                                       \
    BOOL(CapRnmLeadingZeros, 42)                                                                                       \
    BOOL(CapAltProtocol, 44)                                                                                           \
    BOOL(CapWrapNonFiscalString, 45)                                                                                   \
    BOOL(CapWrapWithFontNonFiscapString, 46)                                                                           \
    BOOL(CapWrapFiscalString, 47)                                                                                      \
    BOOL(CapWrapWithFontFiscalString, 48)                                                                              \
    BOOL(CapChiefCashier, 49)                                                                                          \
    BOOL(CapLastPrintResult, 50)                                                                                       \
    BOOL(CapLoadBlockGraphics, 51)                                                                                     \
    BOOL(CapErrorDescription, 52)                                                                                      \
    INT(MaxCmdLength, 53)                                                                                              \
    BOOL(CapPrintFlagsGraphics, 54)                                                                                    \
    INT(MaxLineWidth, 55)                                                                                              \
    BOOL(CapSKNO, 57)                                                                                                  \
    BOOL(CapFN, 71)                                                                                                    \
    INT(FSTableNumber, 72)

#define QUORBIN_BOOL_QUERY(Name, Param)                                                                                \
    bool Name() { return ReadBoolParam(Param); }
#define QUORBIN_INT_QUERY(Name, Param)                                                                                 \
    vontel::Integer Name() { return ReadIntParam(Param); }
    QUORBIN_MODEL_QUERIES(QUORBIN_BOOL_QUERY, QUORBIN_INT_QUERY)
#undef QUORBIN_BOOL_QUERY
#undef QUORBIN_INT_QUERY

    // Model ID 16, 19, 20, 21, 27, 28, 29, 30, 32..42, 45 or 46.
    bool IsModelType2();
    static bool IsModelType2Id(vontel::Integer modelId);

    // With PointPosition the amount with two decimals and the system's decimal separator,
    // otherwise the whole units with the fraction cut off (14.99 gives "14").
    std::string AmountToStr(vontel::Currency amount);

    // Fiscal-storage tags: TagNumber first, then type and value, then the method, checked.
    void AddTagByte(vontel::Integer tag, std::uint8_t value);
    void AddTagStr(vontel::Integer tag, const vontel::Text& value);
    void AddTagUnixTime(vontel::Integer tag, ::vontel::Date value);
    void SendTagStr(vontel::Integer tag, const vontel::Text& value);
    void SendTagStrOperation(vontel::Integer tag, const vontel::Text& value);
    void SendTagUnixTime(vontel::Integer tag, ::vontel::Date value);
    void SendTagUnixTimeOperation(vontel::Integer tag, ::vontel::Date value);
    void BeginSTLVTag(vontel::Integer tag);
    void SendSTLVTag(vontel::Integer tag);
    void SendSTLVTagOperation(vontel::Integer tag);

private:
    vontel::Value ReadParamValue(vontel::Integer paramId);
    // TagNumber, TagType, the value, then the method, checked.
    void PutTag(vontel::Integer tag, vontel::Integer type, vontel::PropertyId valueProperty, const vontel::Value& value,
                vontel::MethodId method);
};

// The integer a text stands for, as the platform's StrToInt reads it: blanks before it, a sign,
// decimal digits, nothing after; vontel::ConversionError ("\"x\" не является целым числом") otherwise.
vontel::Integer StrToInt(const vontel::Text& text);

// The conversion error for a text that is no integer: "\"x\" не является целым числом", in the
// user's language.
[[noreturn]] void RaiseNotAnInteger(const std::string& text);

// Model parameter numbers used by the table renumbering.
inline constexpr vontel::Integer kFSTableParam = 72;
inline constexpr vontel::Integer kOFDTableParam = 73;

} // namespace quorbin
