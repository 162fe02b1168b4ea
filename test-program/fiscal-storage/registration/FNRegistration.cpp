/*
 * Runs the registration and re-registration reports and the registration-result queries against
 * the driver. Both reports share one sequence: they set the identity and mode properties, write
 * the automat number into the table named by a model parameter when automatic mode is on, write
 * the extended work mode and the reason code into fields 21 and 22 on models not of type 2, and
 * then build the report under a raised Timeout. The result query fills in the OFD's INN and the
 * extended work mode from the fiscal-storage table when the device's answer leaves them empty or
 * zero.
 */
#include "FNRegistration.h"

#include "EError.h"
#include "LangUtils.h"
#include "NumberKeys.h"

namespace quorbin {

namespace {

constexpr vontel::Integer kAutomatTableParam = 75;
constexpr vontel::Integer kReregistrationTable = 18;
constexpr vontel::Integer kWorkModeExField = 21;
constexpr vontel::Integer kReasonCodeExField = 22;
constexpr vontel::Integer kOFDINNField = 12;

// Converts to the driver's UTF-16 text type.
vontel::Text T(const QString& text)
{
    return text.toStdU16String();
}

// The format version of fiscal documents: table 17, row 1, field 17.
vontel::Integer FormatVersion(TDriver& drv)
{
    return drv.ReadTableInt(17, 1, 17);
}

void WriteAutomatNumber(TDriver& drv, const QString& number)
{
    // Model parameter 75 gives the table number that holds the automat number; the string is
    // written to row 1, field 1 of that table.
    drv.setModelParamNumber(kAutomatTableParam);
    TDriver::Check(drv.ReadModelParamValue());
    drv.setTableNumber(vontel::ToInteger(drv.ModelParamValue()));
    drv.setRowNumber(1);
    drv.setFieldNumber(1);
    drv.setValueOfFieldString(T(number));
    TDriver::Check(drv.WriteTable());
}

// The sequence both reports share; they differ in the reason code, the table of fields 21 and 22,
// the format versions that take field 22, and the method.
QStringList BuildReport(TDriver& drv, const TRegistrationInput& in, bool reregistration)
{
    // Only the re-registration sets a reason code, as the combo index plus one, so index 1 sends
    // 2.
    if (reregistration) drv.setRegistrationReasonCode(in.ReasonCodeIndex + 1);
    drv.setINN(T(in.INN));
    drv.setKKTRegistrationNumber(T(in.KKTRegistrationNumber));
    drv.setTaxType(IntOfText(in.TaxType));
    drv.setWorkMode(IntOfText(in.WorkMode));
    if (in.Automatic) WriteAutomatNumber(drv, in.AutomatNumber);
    // The fiscal-storage table number is read before any table writes.
    const vontel::Integer fsTable = drv.FSTableNumber();
    if (!drv.IsModelType2()) {
        // The write helper does not renumber: the re-registration names table 18 itself.
        const vontel::Integer table = reregistration ? kReregistrationTable : fsTable;
        drv.WriteTableInt(table, 1, kWorkModeExField, in.WorkModeEx);
        const vontel::Integer version = FormatVersion(drv);
        // Registration writes field 22 from format version 3 on, while re-registration writes it
        // only at exactly 3: at version 4 the first writes it and the second skips it.
        if (reregistration ? version == 3 : version >= 3)
            drv.WriteTableInt(table, 1, kReasonCodeExField, static_cast<vontel::Integer>(ReasonCodeExOf(in.ReasonCodeEx)));
    }
    const vontel::Integer savedTimeout = drv.Timeout();
    try {
        // The Timeout is only ever raised: a saved 5000 becomes 10000 and is set back to 5000, and
        // a saved 20000 stays as it is.
        if (savedTimeout < kReportTimeout) drv.setTimeout(kReportTimeout);
        TDriver::Check(reregistration ? drv.FNBuildReregistrationReport() : drv.FNBuildRegistrationReport());
    } catch (...) {
        // Restores the Timeout on a failed report as well before rethrowing, so the caller's
        // setting survives the error.
        drv.setTimeout(savedTimeout);
        throw;
    }
    drv.setTimeout(savedTimeout);
    // Read after the report, from the properties it filled.
    return FNDocumentSignLines(drv.DocumentNumber(), drv.FiscalSign());
}

} // namespace

void CheckINNLength(int innType, const QString& inn)
{
    // INN type 0 needs 12 characters and any other type needs 10.
    const int length = innType == 0 ? 12 : 10;
    if (inn.length() != length)
        throw common::EError(innType == 0 ? common::GetRes("Длина ИНН должна быть 12 символов")
                                          : common::GetRes("Длина ИНН должна быть 10 символов"));
}

std::uint32_t ReasonCodeExOf(const QString& text)
{
    // Goes through 64 bits and keeps the low 32: "4294967297" gives 1, and "-1" gives 4294967295.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(Int64OfText(text)));
}

QStringList BuildRegistrationReport(TDriver& drv, const TRegistrationInput& in)
{
    return BuildReport(drv, in, false);
}

QStringList BuildReregistrationReport(TDriver& drv, const TRegistrationInput& in)
{
    return BuildReport(drv, in, true);
}

TFNRegistrationResult QueryFiscalizationResult(TDriver& drv)
{
    const vontel::Integer fsTable = drv.FSTableNumber();
    TDriver::Check(drv.FNGetFiscalizationResult());
    TFNRegistrationResult r = FNRegistrationResultOf(drv);
    // The table is read only when the device left the value out; a WorkModeEx that really is 0
    // also triggers the read, which falls back to 0 when the field cannot be read.
    if (r.INNOFD.isEmpty() && !drv.IsModelType2())
        r.INNOFD = QString::fromStdU16String(drv.ReadTableStr(fsTable, 1, kOFDINNField));
    if (r.WorkModeEx == 0 && !drv.IsModelType2()) r.WorkModeEx = drv.ReadTableDef(fsTable, 1, kWorkModeExField, 0);
    return r;
}

TFNRegistrationResult QueryFiscalizationResultByNumber(TDriver& drv, vontel::Integer registrationNumber)
{
    // Unlike the plain query, no table values are filled in here.
    drv.setRegistrationNumber(registrationNumber);
    TDriver::Check(drv.FNGetFiscalizationResultByNumber());
    return FNRegistrationResultOf(drv);
}

} // namespace quorbin
