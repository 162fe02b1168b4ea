/*
 * Implements the fiscal-storage page, where each button runs one driver command and passes its
 * result to Check. Where the command yields data, the page formats the driver's properties into
 * the memo through the FNReports builders. Commands with no inputs and no output go through
 * ConnectCall; the others are page methods wired with ConnectOperation. Each of these clears the
 * memo before the command, so a failure leaves it empty. Inputs are set as driver properties
 * before the command runs and outputs are read right after it, because the driver holds only the
 * state of the last command.
 */
#include "fmuFN.h"

#include "Application.h"
#include "Dialogs.h"
#include "EError.h"
#include "FNReports.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "NumberKeys.h"
#include "QtText.h"
#include "ui_fmuFN.h"
#include "untDriver.h"

namespace quorbin {

using common::GetResQ;

TfmFN::TfmFN(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFN>())
{
    FUi->setupUi(this);
    // Both edits accept only digits and dots as typed, and IntOfText still parses their texts when
    // they are used.
    AcceptNumberKeys(FUi->edtRequestType);
    AcceptNumberKeys(FUi->edtDocumentNumber);
    ConnectOperation(FUi->btnFNGetStatus, &TfmFN::GetStatus);
    ConnectOperation(FUi->btnFNGetSerial, &TfmFN::GetSerial);
    ConnectOperation(FUi->btnFNGetExpirationTime, &TfmFN::GetExpirationTime);
    ConnectOperation(FUi->btnFNGetVersion, &TfmFN::GetVersion);
    ConnectOperation(FUi->btnFNReadFiscalBarcode, &TfmFN::ReadFiscalBarcode);
    ConnectOperation(FUi->btnFNResetState, &TfmFN::ResetState);
    ConnectCall(FUi->btnFNCancelDocument, &vontel::Vontel::FNCancelDocument);
    ConnectOperation(FUi->btnFNFindDocument, &TfmFN::FindDocument);
    ConnectCall(FUi->btnOpenSession, &vontel::Vontel::OpenSession);
    ConnectCall(FUi->btnFNBeginOpenSession, &vontel::Vontel::FNBeginOpenSession);
    ConnectCall(FUi->btnFNBeginCloseSession, &vontel::Vontel::FNBeginCloseSession);
    ConnectCall(FUi->btnCloseSession, &vontel::Vontel::PrintReportWithCleaning);
    ConnectOperation(FUi->btnFNGetCurrentSessionParams, &TfmFN::GetCurrentSessionParams);
    ConnectCall(FUi->btnFNBeginCloseFiscalMode, &vontel::Vontel::FNBeginCloseFiscalMode);
    // Connected directly rather than as an operation, so the confirmation dialog runs outside
    // PageOperation.
    connect(FUi->btnFNCloseFiscalMode, &QAbstractButton::clicked, this, &TfmFN::CloseFiscalModeClick);
    ConnectCall(FUi->btnFNBeginCalculationStateReport, &vontel::Vontel::FNBeginCalculationStateReport);
    ConnectOperation(FUi->btnFNBuildCalculationStateReport, &TfmFN::BuildCalculationStateReport);
    ConnectOperation(FUi->btnFNCountersSync, &TfmFN::CountersSync);
    ConnectOperation(FUi->btnFNGetFreeMemoryResource, &TfmFN::GetFreeMemoryResource);
    // Saving sends no driver command, so it runs under common::Guarded instead of PageOperation.
    connect(FUi->btnSave, &QAbstractButton::clicked, this, [this] { common::Guarded([this] { Save(); }, this); });
}

TfmFN::~TfmFN() = default;

// For commands that take no input: clears the memo, runs the method on the page's driver and hands
// its return value to Check.
void TfmFN::ConnectCall(QAbstractButton* button, vontel::Integer (vontel::Vontel::*method)())
{
    connect(button, &QAbstractButton::clicked, this, [this, method] {
        PageOperation([this, method] {
            FUi->Memo->clear();
            Check((Driver().*method)());
        });
    });
}

void TfmFN::Show(const QStringList& lines)
{
    ShowReport(FUi->Memo, lines);
}

void TfmFN::GetStatus()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.FNGetStatus());
    Show(FNStatusReport(FNStatusOf(drv)));
}

void TfmFN::GetSerial()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.FNGetSerial());
    TFNLines r;
    r.Value(GetResQ("Номер ФН"), QString::fromStdU16String(drv.SerialNumber()));
    Show(r.Lines());
}

void TfmFN::GetExpirationTime()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.FNGetExpirationTime());
    Show(FNExpirationReport(drv.Date(), drv.FreeRegistration(), drv.RegistrationNumber()));
}

void TfmFN::GetVersion()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.FNGetVersion());
    Show(FNVersionReport(QString::fromStdU16String(drv.FNSoftVersion()), drv.FNSoftType()));
}

void TfmFN::ReadFiscalBarcode()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // The command reads the document number as a property, so the number is set from the edit
    // first.
    drv.setDocumentNumber(IntOfText(FUi->edtDocumentNumber->text()));
    Check(drv.FNReadFiscalBarcode());
    // The barcode text goes straight into the memo instead of through ShowReport.
    FUi->Memo->setPlainText(QString::fromStdU16String(drv.BarCode()));
}

void TfmFN::ResetState()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // Only the request-type edit feeds this command.
    drv.setRequestType(IntOfText(FUi->edtRequestType->text()));
    Check(drv.FNResetState());
}

void TfmFN::FindDocument()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    drv.setDocumentNumber(IntOfText(FUi->edtDocumentNumber->text()));
    Check(drv.FNFindDocument());
    Show(FNDocumentReport(FNDocumentOf(drv)));
}

void TfmFN::GetCurrentSessionParams()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.FNGetCurrentSessionParams());
    Show(FNSessionParamsReport(drv.SessionNumber(), drv.FNSessionState(), drv.ReceiptNumber()));
}

// Asks first, Cancel the default of an irreversible step; only OK sends anything.
void TfmFN::CloseFiscalModeClick()
{
    const QString text = GetResQ("Вы уверены, что хотите произвести закрытие фискального режима?") + u'\n'
                         + GetResQ("Данное действие необратимо.");
    if (common::GetDialogs().ask(this, GetResQ("Закрытие фискального режима?"), text,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    PageOperation([this] { CloseFiscalMode(); });
}

void TfmFN::CloseFiscalMode()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.FNCloseFiscalMode());
    // Shows the document number and fiscal sign of the closing document.
    Show(FNDocumentSignLines(drv.DocumentNumber(), drv.FiscalSign()));
}

void TfmFN::BuildCalculationStateReport()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.FNBuildCalculationStateReport());
    Show(FNCalculationReport(drv.DocumentNumber(), drv.FiscalSign(), drv.DocumentCount(), drv.Date(), drv.Time()));
}

// The memo stays; the result shows in the result panel only.
void TfmFN::CountersSync()
{
    Driver().FNCountersSync();
}

void TfmFN::GetFreeMemoryResource()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    drv.FNGetFreeMemoryResource();
    // The command's return value is not handed to Check; a nonzero ResultCode leaves the memo
    // cleared, and only success reads the three resources.
    if (drv.ResultCode() != 0) return;
    Show(FNFreeResourceReport(drv.FN5YearResource(), drv.FN30DayResource(), drv.FNMarkingFillPercentage()));
}

void TfmFN::Save()
{
    // Saves the memo text with a text-file filter, an all-files filter and "txt".
    SaveReportAs(this, FUi->Memo,
                 {GetResQ("Сохранить"), QString(),
                  GetResQ("Текстовые файлы (*.txt)") + QStringLiteral(";;") + GetResQ("Все файлы (*.*)"),
                  QStringLiteral("txt")});
}

QUORBIN_REGISTER_PAGE(TfmFN)

} // namespace quorbin

#include "moc_fmuFN.cpp"
