/*
 * Page whose buttons each run one driver request and show the result as a text report in the memo.
 * A report operation clears the memo, makes its driver call, passes the code to Check and only
 * then builds the report from the driver's properties. The two status reports also read the model
 * capabilities after the call, so their lines match the connected model. The last three buttons
 * show no report.
 */
#include "fmuDeviceStatus.h"

#include "DeviceStatusReports.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "ui_fmuDeviceStatus.h"
#include "untDriver.h"

namespace quorbin {

namespace {

// The capabilities each report uses, read after its status call: a model that cannot answer one
// the report does not use still gets the report.
TStatusCaps LongStatusCaps(TDriver& drv)
{
    // Fields not set here stay false, so the long report never has the last-print line.
    TStatusCaps caps;
    caps.FN = drv.CapFN();
    caps.RedaRura = drv.CapRedaRura();
    caps.SKNO = drv.CapSKNO();
    return caps;
}

TStatusCaps ShortStatusCaps(TDriver& drv)
{
    // RedaRura and SKNO stay false, so the short report never reads those two capabilities.
    TStatusCaps caps;
    caps.FN = drv.CapFN();
    caps.LastPrintResult = drv.CapLastPrintResult();
    return caps;
}

} // namespace

TfmDeviceStatus::TfmDeviceStatus(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmDeviceStatus>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnEcrStatus, &TfmDeviceStatus::EcrStatus);
    ConnectOperation(FUi->btnShortEcrStatus, &TfmDeviceStatus::ShortEcrStatus);
    ConnectOperation(FUi->btnDeviceMetrics, &TfmDeviceStatus::DeviceMetrics);
    ConnectOperation(FUi->btnGetModelParams, &TfmDeviceStatus::GetModelParams);
    ConnectOperation(FUi->btnErrorList, &TfmDeviceStatus::ErrorList);
    ConnectOperation(FUi->btnDriverVersion, &TfmDeviceStatus::DriverVersion);
    ConnectOperation(FUi->btnSerial, &TfmDeviceStatus::Serial);
    ConnectOperation(FUi->btnResetPrinter, &TfmDeviceStatus::ResetPrinter);
    ConnectOperation(FUi->btnTables, &TfmDeviceStatus::Tables);
}

TfmDeviceStatus::~TfmDeviceStatus() = default;

void TfmDeviceStatus::EcrStatus()
{
    // Cleared before the call, so a failed status leaves the memo empty instead of showing the
    // previous report.
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.GetECRStatus());
    // The capabilities are read after GetECRStatus, and the test journal checks that order.
    ShowReport(FUi->Memo, LongStatusReport(drv, LongStatusCaps(drv)));
}

void TfmDeviceStatus::ShortEcrStatus()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.GetShortECRStatus());
    ShowReport(FUi->Memo, ShortStatusReport(drv, ShortStatusCaps(drv)));
}

void TfmDeviceStatus::DeviceMetrics()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.GetDeviceMetrics());
    ShowReport(FUi->Memo, DeviceMetricsReport(drv));
}

void TfmDeviceStatus::GetModelParams()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.GetDeviceMetrics());
    QStringList lines = ModelParamsHeader();
    // The count is read again on each pass. A nonzero ReadModelParam ends the list with no message
    // and keeps the lines read so far.
    for (int i = 0; i < drv.ModelParamCount(); ++i) {
        drv.setModelParamIndex(i);
        if (drv.ReadModelParam() != 0) break;
        lines << ModelParamLine(drv.ModelParamNumber(), drv.ModelParamDescription(), drv.ModelParamValue());
    }
    ShowReport(FUi->Memo, lines);
}

void TfmDeviceStatus::ErrorList()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.GetDeviceMetrics());
    QStringList lines = ErrorListHeader();
    // All 256 one-byte codes are tried, and the first code the driver refuses ends the list.
    for (int code = 0; code <= 255; ++code) {
        drv.setErrorCode(code);
        if (drv.ReadErrorDescription() != 0) break;
        lines << ErrorLine(code, drv.ErrorDescription());
    }
    ShowReport(FUi->Memo, lines);
}

void TfmDeviceStatus::DriverVersion()
{
    FUi->Memo->clear();
    // No device call: the report only reads the driver's own version properties.
    ShowReport(FUi->Memo, DriverVersionReport(Driver()));
}

void TfmDeviceStatus::Serial()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // Its result is not passed to Check, so the line is shown whatever the call returns.
    drv.ReadSerialNumber();
    ShowReport(FUi->Memo, {SerialNumberLine(drv.SerialNumber())});
}

void TfmDeviceStatus::ResetPrinter()
{
    // The result is not checked, and the memo is left as it is.
    Driver().ResetECR();
}

void TfmDeviceStatus::Tables()
{
    TDriver& drv = Driver();
    // The native id of the top-level window becomes the dialog's parent. The test compares it with
    // page->window()->winId().
    drv.setParentWnd(static_cast<vontel::Integer>(window()->winId()));
    drv.ShowTablesDlg();
}

QUORBIN_REGISTER_PAGE(TfmDeviceStatus)

} // namespace quorbin

#include "moc_fmuDeviceStatus.cpp"
