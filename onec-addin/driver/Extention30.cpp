/*
 * Turns each host call of the add-in object into one call of TDriver30. Register adds every row of
 * the static Methods table as a host function whose callback hands the row to Execute. Execute
 * clears any earlier refusal, sets the row's lo_FormatVersion, logs, checks the parameter count
 * and runs the row's body. Each body reads its inputs through a TCall, which bounds-checks indices
 * and refuses over-long or 8-bit texts, then passes them to the driver and writes the result and
 * output parameters back into host memory. A refused input stays in FRefusedInput until
 * GetLastError reports it.
 */
#include "Extention30.h"

#include "LogFile.h"
#include "Utf8.h"

#include <stdexcept>
#include <string>

namespace pindrel {

// A null parameter array counts as zero parameters, so any Param call then throws out_of_range
// instead of reading through null.
TCall::TCall(TV8UserObject& object, V8Variant* result, V8Variant* params, long count)
    : FObject(object)
    , FResult(result)
    , FParams(params)
    , FCount(params ? count : 0)
{
}

const V8Variant& TCall::Param(long i) const
{
    // Indices are 0-based here and in the message; the texts shown to the user in InParam and
    // InText add one.
    if (i < 0 || i >= FCount)
        throw std::out_of_range("parameter " + std::to_string(i) + " not passed");
    return FParams[i];
}

// The host's array is writable, so removing const from the checked reference returned by Param
// only restores access the caller already has.
V8Variant& TCall::OutParam(long i) { return const_cast<V8Variant&>(Param(i)); }

const V8Variant& TCall::InParam(long i) const
{
    const V8Variant& v = Param(i);
    const uint16_t tag = v.vt & VTYPE_MASK;
    // Only a text tag with a non-null pointer has a length; every other value counts as 0 and is
    // never refused here.
    const std::size_t length = tag == VTYPE_PWSTR && v.pwstrVal ? v.wstrLen
                               : tag == VTYPE_PSTR && v.pstrVal ? v.strLen
                                                                : 0;
    // The length is read from the record before anything is copied; for example, 20971520
    // characters against 16 << 20 = 16777216 raises ERefusedParameter for parameter i + 1.
    if (length > kMaxParameterText)
        throw ERefusedParameter("Параметр " + std::to_string(i + 1) + ": текст слишком длинный ("
                                + std::to_string(length) + " символов, допустимо не более "
                                + std::to_string(kMaxParameterText) + ")");
    return v;
}

Text TCall::InText(long i) const
{
    const V8Variant& v = InParam(i);
    // An 8-bit text would read as empty and reach the driver as a missing package.
    if ((v.vt & VTYPE_MASK) == VTYPE_PSTR)
        throw ERefusedParameter("Параметр " + std::to_string(i + 1)
                                + ": ожидался текст в UTF-16 (wide string), передан 8-битный текст");
    return V8AsWString(v);
}

int32_t TCall::InInt(long i) const { return V8AsInt(InParam(i)); }

bool TCall::InBool(long i) const { return V8AsBool(InParam(i)); }

double TCall::InDouble(long i) const { return V8AsDouble(InParam(i)); }

// The value is read as a variant and then formatted, so a number or Boolean from the host arrives
// as text instead of failing a text read.
Text TCall::InValueText(long i) const { return V8ValueToText(V8AsVariant(InParam(i))); }

void TCall::OutText(long i, const Text& value)
{
    // A runtime_error rather than ERefusedParameter, so Execute logs it and returns False to the
    // host without recording it for GetLastError.
    if (!FObject.V8SetWString(&OutParam(i), value))
        throw std::runtime_error("no host memory for parameter " + std::to_string(i));
}

void TCall::OutInt(long i, int32_t value) { FObject.V8SetInt(&OutParam(i), value); }

void TCall::ReturnBool(bool value)
{
    // Without a result slot from the host, the value is dropped.
    if (FResult)
        FObject.V8SetBool(FResult, value);
}

void TCall::ReturnInt(int32_t value)
{
    if (FResult)
        FObject.V8SetInt(FResult, value);
}

std::span<const TExtention30::TMethodRow> TExtention30::Methods()
{
    using T = TExtention30;
    using F = TFormat;
    // The array is static, so the spans returned here and the row references captured in Register
    // stay valid for the life of the process. The row order is the registration order, and so the
    // order of the host's method indices. ParamCount is the minimum that Execute requires of
    // guarded rows.
    static const TMethodRow rows[] = {
        {u"GetInterfaceRevision", u"ПолучитьРевизиюИнтерфейса", 0, &T::GetInterfaceRevision, F::Revision, false},
        {u"GetDescription", u"ПолучитьОписание", 1, &T::GetDescription, F::Description},
        {u"GetLastError", u"ПолучитьОшибку", 1, &T::GetLastError},
        {u"GetParameters", u"ПолучитьПараметры", 1, &T::GetParameters},
        {u"SetParameter", u"УстановитьПараметр", 2, &T::SetParameter},
        {u"Open", u"Подключить", 1, &T::Open},
        {u"Close", u"Отключить", 1, &T::Close},
        {u"DeviceTest", u"ТестУстройства", 2, &T::DeviceTest},
        {u"GetAdditionalActions", u"ПолучитьДополнительныеДействия", 1, &T::GetAdditionalActions},
        {u"DoAdditionalAction", u"ВыполнитьДополнительноеДействие", 1, &T::DoAdditionalAction},
        {u"GetDataKKT", u"ПолучитьПараметрыККТ", 2, &T::GetDataKKT},
        {u"OperationFN", u"ОперацияФН", 3, &T::OperationFN},
        {u"OpenShift", u"ОткрытьСмену", 3, &T::OpenShift},
        {u"CloseShift", u"ЗакрытьСмену", 3, &T::CloseShift},
        {u"ProcessCheck", u"СформироватьЧек", 4, &T::ProcessCheck, F::Check},
        {u"ProcessCorrectionCheck", u"СформироватьЧекКоррекции", 3, &T::ProcessCorrectionCheck},
        {u"PrintTextDocument", u"НапечататьТекстовыйДокумент", 2, &T::PrintTextDocument},
        {u"CashInOutcome", u"НапечататьЧекВнесенияВыемки", 3, &T::CashInOutcome},
        {u"PrintXReport", u"НапечататьОтчетБезГашения", 2, &T::PrintXReport},
        {u"PrintCheckCopy", u"НапечататьКопиюЧека", 2, &T::PrintCheckCopy},
        {u"GetCurrentStatus", u"ПолучитьТекущееСостояние", 3, &T::GetCurrentStatus},
        {u"ReportCurrentStatusOfSettlements", u"ОтчетОТекущемСостоянииРасчетов", 3,
         &T::ReportCurrentStatusOfSettlements},
        {u"OpenCashDrawer", u"ОткрытьДенежныйЯщик", 1, &T::OpenCashDrawer},
        {u"GetLineLength", u"ПолучитьШиринуСтроки", 2, &T::GetLineLength},
        {u"OpenSessionRegistrationKM", u"ОткрытьСессиюРегистрацииКМ", 1, &T::OpenSessionRegistrationKM},
        {u"CloseSessionRegistrationKM", u"ЗакрытьСессиюРегистрацииКМ", 1, &T::CloseSessionRegistrationKM},
        {u"RequestKM", u"ЗапросКМ", 3, &T::RequestKM},
        {u"GetProcessingKMResult", u"ПолучитьРезультатыЗапросаКМ", 3, &T::GetProcessingKMResult},
        {u"ConfirmKM", u"ПодтвердитьКМ", 3, &T::ConfirmKM},
    };
    return rows;
}

TClassReg& TExtention30::Register(TClassRegList& list, const TVariantSettings& settings,
                                  vontel::Vontel1C30Factory factory)
{
    // Both the extension name and the class name are the build's ObjectName; the factory captures
    // settings by reference, so settings must outlive the list.
    TClassReg& cls = list.RegisterClass(
        [&settings, factory] { return std::make_unique<TExtention30>(settings, factory); },
        std::u16string(settings.ObjectName), std::u16string(settings.ObjectName));
    for (const TMethodRow& row : Methods()) {
        // Every method is registered as a function, so the host always gets a result slot to fill.
        cls.AddFunc(std::u16string(row.Name), std::u16string(row.NameLoc),
                    [&row](TV8UserObject& o, V8Variant* r, V8Variant* p, long n, TV8AddInDefBase*) {
                        return static_cast<TExtention30&>(o).Execute(row, r, p, n);
                    },
                    row.ParamCount);
    }
    return cls;
}

TExtention30::TExtention30(const TVariantSettings& settings, vontel::Vontel1C30Factory factory)
    : FSettings(settings)
    , FDriver(settings, std::move(factory))
{
}

void TExtention30::SetFormatVersion(TFormat format)
{
    // Only the Description case checks TryDriver first; the Revision and Check cases call
    // set_lo_FormatVersion whether or not a driver exists.
    switch (format) {
    case TFormat::None: break;
    case TFormat::Revision: FDriver.set_lo_FormatVersion(FSettings.RevisionFormatVersion); break;
    case TFormat::Description:
        // Without a driver the fallback description still answers.
        if (FDriver.TryDriver())
            FDriver.set_lo_FormatVersion(FSettings.DescriptionFormatVersion);
        break;
    case TFormat::Check: FDriver.set_lo_FormatVersion(kCheckFormatVersion); break;
    }
}

bool TExtention30::Execute(const TMethodRow& row, V8Variant* result, V8Variant* params, long count)
{
    TCall call(*this, result, params, count);
    // What GetLastError tells is the last other call's error.
    if (row.Body != &TExtention30::GetLastError)
        FRefusedInput.reset();
    // The unguarded path skips the parameter-count check and lets any exception escape to the
    // host.
    if (!row.Guarded) {
        SetFormatVersion(row.Format);
        FLogger.Debug(row.Name, " ParamCount = ", count);
        (this->*row.Body)(call);
        return true;
    }
    try {
        SetFormatVersion(row.Format);
        FLogger.Debug(row.Name, " ParamCount = ", count);
        // A short call, for example ProcessCheck with 3 of its 4 parameters, is logged and
        // answered with Execute's false, not a False result.
        if (count < row.ParamCount)
            throw std::runtime_error("Incorrect Params count: " + std::to_string(count)
                                     + "; Must be: " + std::to_string(row.ParamCount));
        (this->*row.Body)(call);
        return true;
    } catch (const ERefusedParameter& e) {
        // Refused as the driver refuses any input: the method answers False, GetLastError says why.
        FLogger.Error(e.what());
        // The message is converted from UTF-8 to the host's UTF-16 text, and its code is the one
        // the driver uses for refused input.
        FRefusedInput = TRefusedInput{vontel::kInputRefused, common::Utf8ToUtf16(e.what())};
        call.ReturnBool(false);
        return true;
    } catch (const std::exception& e) {
        FLogger.Error(e.what());
    } catch (...) {
        FLogger.Error("Неизвестная ошибка");
    }
    return false;
}

// Unguarded: any exception raised while the format version is set or the revision is read goes
// straight to the host.
void TExtention30::GetInterfaceRevision(TCall& c) { c.ReturnInt(FDriver.GetInterfaceRevision()); }

void TExtention30::GetDescription(TCall& c)
{
    Text description;
    const bool ok = FDriver.GetDescription(description);
    // The description is logged before it is returned, including when ok is false.
    FLogger.Debug("GetDescription ", description);
    c.ReturnBool(ok);
    c.OutText(0, description);
}

void TExtention30::GetLastError(TCall& c)
{
    // An add-in refusal from the previous call takes precedence over the driver's own last error.
    if (FRefusedInput) {
        c.ReturnInt(FRefusedInput->Code);
        c.OutText(0, FRefusedInput->Description);
        return;
    }
    Text description;
    c.ReturnInt(FDriver.GetLastError(description));
    c.OutText(0, description);
}

void TExtention30::GetParameters(TCall& c)
{
    Text table;
    const bool ok = FDriver.GetParameters(table);
    FLogger.Debug("GetParameters = ", table);
    c.ReturnBool(ok);
    c.OutText(0, table);
}

// The value goes through InValueText, so a numeric or Boolean setting reaches the driver as text.
void TExtention30::SetParameter(TCall& c) { c.ReturnBool(FDriver.SetParameter(c.InText(0), c.InValueText(1))); }

void TExtention30::Open(TCall& c)
{
    Text deviceId;
    // The driver fills deviceId, which the host receives in parameter 0.
    c.ReturnBool(FDriver.Open(deviceId));
    c.OutText(0, deviceId);
}

void TExtention30::Close(TCall& c) { c.ReturnBool(FDriver.Close(c.InText(0))); }

void TExtention30::DeviceTest(TCall& c)
{
    Text description;
    Text demoMode;
    c.ReturnBool(FDriver.DeviceTest(description, demoMode));
    c.OutText(0, description);
    c.OutText(1, demoMode);
}

void TExtention30::GetAdditionalActions(TCall& c)
{
    Text actions;
    c.ReturnBool(FDriver.GetAdditionalActions(actions));
    c.OutText(0, actions);
}

void TExtention30::DoAdditionalAction(TCall& c) { c.ReturnBool(FDriver.DoAdditionalAction(c.InText(0))); }

void TExtention30::GetDataKKT(TCall& c)
{
    Text table;
    c.ReturnBool(FDriver.GetDataKKT(c.InText(0), table));
    // The output table goes to parameter 1, after the DeviceID input at 0.
    c.OutText(1, table);
}

void TExtention30::OperationFN(TCall& c)
{
    c.ReturnBool(FDriver.OperationFN(c.InText(0), c.InInt(1), c.InText(2)));
}

void TExtention30::OpenShift(TCall& c)
{
    Text output;
    c.ReturnBool(FDriver.OpenShift(c.InText(0), c.InText(1), output));
    c.OutText(2, output);
}

void TExtention30::CloseShift(TCall& c)
{
    Text output;
    c.ReturnBool(FDriver.CloseShift(c.InText(0), c.InText(1), output));
    c.OutText(2, output);
}

void TExtention30::ProcessCheck(TCall& c)
{
    Text output;
    c.ReturnBool(FDriver.ProcessCheck(c.InText(0), c.InBool(1), c.InText(2), output));
    c.OutText(3, output);
}

void TExtention30::ProcessCorrectionCheck(TCall& c)
{
    Text output;
    c.ReturnBool(FDriver.ProcessCorrectionCheck(c.InText(0), c.InText(1), output));
    c.OutText(2, output);
}

void TExtention30::PrintTextDocument(TCall& c)
{
    // Both texts are read and checked before logging, so a refused parameter is never written to
    // the log.
    const Text deviceId = c.InText(0);
    const Text package = c.InText(1);
    common::TLogFile& log = common::GetLogFile();
    const common::TLogPiece deviceLine[] = {"DeviceID ", deviceId};
    // Written straight to the process log file as pieces, with the whole document package in the
    // second line.
    log.Debug(deviceLine);
    const common::TLogPiece packageLine[] = {"DocumentPackage ", package};
    log.Debug(packageLine);
    c.ReturnBool(FDriver.PrintTextDocument(deviceId, package));
}

void TExtention30::CashInOutcome(TCall& c)
{
    // The amount is parameter 2, read as a double.
    c.ReturnBool(FDriver.CashInOutcome(c.InText(0), c.InText(1), c.InDouble(2)));
}

void TExtention30::PrintXReport(TCall& c) { c.ReturnBool(FDriver.PrintXReport(c.InText(0), c.InText(1))); }

void TExtention30::PrintCheckCopy(TCall& c) { c.ReturnBool(FDriver.PrintCheckCopy(c.InText(0), c.InText(1))); }

void TExtention30::GetCurrentStatus(TCall& c)
{
    Text output;
    c.ReturnBool(FDriver.GetCurrentStatus(c.InText(0), c.InText(1), output));
    c.OutText(2, output);
}

void TExtention30::ReportCurrentStatusOfSettlements(TCall& c)
{
    Text output;
    c.ReturnBool(FDriver.ReportCurrentStatusOfSettlements(c.InText(0), c.InText(1), output));
    c.OutText(2, output);
}

void TExtention30::OpenCashDrawer(TCall& c) { c.ReturnBool(FDriver.OpenCashDrawer(c.InText(0))); }

void TExtention30::GetLineLength(TCall& c)
{
    // Starting at 0 means the host gets 0 when the driver leaves the length unset.
    int32_t length = 0;
    c.ReturnBool(FDriver.GetLineLength(c.InText(0), length));
    c.OutInt(1, length);
}

void TExtention30::OpenSessionRegistrationKM(TCall& c)
{
    c.ReturnBool(FDriver.OpenSessionRegistrationKM(c.InText(0)));
}

void TExtention30::CloseSessionRegistrationKM(TCall& c)
{
    c.ReturnBool(FDriver.CloseSessionRegistrationKM(c.InText(0)));
}

void TExtention30::RequestKM(TCall& c)
{
    Text result;
    c.ReturnBool(FDriver.RequestKM(c.InText(0), c.InText(1), result));
    c.OutText(2, result);
}

void TExtention30::GetProcessingKMResult(TCall& c)
{
    Text result;
    // Starting at 0 means the host gets status 0 when the driver leaves it unset.
    int32_t status = 0;
    c.ReturnBool(FDriver.GetProcessingKMResult(c.InText(0), result, status));
    c.OutText(1, result);
    c.OutInt(2, status);
}

void TExtention30::ConfirmKM(TCall& c) { c.ReturnBool(FDriver.ConfirmKM(c.InText(0), c.InText(1), c.InInt(2))); }

} // namespace pindrel
