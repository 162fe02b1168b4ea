#pragma once
// The object the add-in offers to 1C:Enterprise: the 29 methods of the equipment-driver interface,
// each converting the host's parameters and results around the matching call of TDriver30.
#include "ClassReg.h"
#include "Driver30.h"
#include "Logger.h"
#include "V8UserObject.h"
#include "VariantSettings.h"

#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace pindrel {

// The host's parameters and result of one call, read and written with the value record's rules.
class TCall {
public:
    TCall(TV8UserObject& object, V8Variant* result, V8Variant* params, long count);

    long Count() const { return FCount; }
    Text InText(long i) const;
    int32_t InInt(long i) const;
    bool InBool(long i) const;
    double InDouble(long i) const;
    // Any value as text: numbers in decimal form, Booleans as true/false.
    Text InValueText(long i) const;
    // Raise when the host has no memory for the text.
    void OutText(long i, const Text& value);
    void OutInt(long i, int32_t value);
    void ReturnBool(bool value);
    void ReturnInt(int32_t value);

private:
    const V8Variant& Param(long i) const;
    // An input parameter; a text past kMaxParameterText raises ERefusedParameter.
    const V8Variant& InParam(long i) const;
    V8Variant& OutParam(long i);

    TV8UserObject& FObject;
    V8Variant* FResult;
    V8Variant* FParams;
    long FCount;
};

// A parameter the add-in refuses before it copies it: a text passed as an 8-bit text, or one longer
// than kMaxParameterText characters.
class ERefusedParameter : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// No call of the interface needs a longer text (a receipt package is a few hundred KiB); a longer
// one would cost gigabytes in copies before any check of its content.
inline constexpr std::size_t kMaxParameterText = std::size_t{16} << 20;

class TExtention30 : public TV8UserObject {
public:
    // Which lo_FormatVersion a method sets before its work.
    enum class TFormat { None, Revision, Description, Check };

    struct TMethodRow {
        std::u16string_view Name;
        std::u16string_view NameLoc;
        long ParamCount;
        void (TExtention30::*Body)(TCall&);
        TFormat Format = TFormat::None;
        // False only for GetInterfaceRevision: its exceptions go to the host.
        bool Guarded = true;
    };

    TExtention30(const TVariantSettings& settings, vontel::Vontel1C30Factory factory);

    // The methods in the host's order.
    static std::span<const TMethodRow> Methods();
    // Registers the class under the build's name with its 29 methods.
    static TClassReg& Register(TClassRegList& list, const TVariantSettings& settings,
                               vontel::Vontel1C30Factory factory);

    // One host call of a method: log, parameter check, body; False and a log line on failure.
    bool Execute(const TMethodRow& row, V8Variant* result, V8Variant* params, long count);

    TDriver30& Driver() { return FDriver; }

private:
    void SetFormatVersion(TFormat format);

    void GetInterfaceRevision(TCall& c);
    void GetDescription(TCall& c);
    void GetLastError(TCall& c);
    void GetParameters(TCall& c);
    void SetParameter(TCall& c);
    void Open(TCall& c);
    void Close(TCall& c);
    void DeviceTest(TCall& c);
    void GetAdditionalActions(TCall& c);
    void DoAdditionalAction(TCall& c);
    void GetDataKKT(TCall& c);
    void OperationFN(TCall& c);
    void OpenShift(TCall& c);
    void CloseShift(TCall& c);
    void ProcessCheck(TCall& c);
    void ProcessCorrectionCheck(TCall& c);
    void PrintTextDocument(TCall& c);
    void CashInOutcome(TCall& c);
    void PrintXReport(TCall& c);
    void PrintCheckCopy(TCall& c);
    void GetCurrentStatus(TCall& c);
    void ReportCurrentStatusOfSettlements(TCall& c);
    void OpenCashDrawer(TCall& c);
    void GetLineLength(TCall& c);
    void OpenSessionRegistrationKM(TCall& c);
    void CloseSessionRegistrationKM(TCall& c);
    void RequestKM(TCall& c);
    void GetProcessingKMResult(TCall& c);
    void ConfirmKM(TCall& c);

    // An input the add-in itself refused in the last call: what GetLastError then reports.
    struct TRefusedInput {
        int32_t Code;
        Text Description;
    };

    const TVariantSettings& FSettings;
    common::TLogger FLogger{"TExtention30"};
    TDriver30 FDriver;
    std::optional<TRefusedInput> FRefusedInput;
};

} // namespace pindrel
