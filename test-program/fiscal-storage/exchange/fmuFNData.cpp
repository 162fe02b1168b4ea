/*
 * A page whose buttons run fiscal storage data operations through the driver and show the results
 * in one memo. Each operation reads the document number from the edit field, sets the driver's
 * request properties, calls the driver and fills the memo. TLV data goes out from the memo's hex
 * text, and records come back as hex through the FNExchangeReports functions. Each read clears the
 * memo first, so after a failing read the memo shows only what that read put there.
 */
#include "fmuFNData.h"

#include "Application.h"
#include "Dialogs.h"
#include "FNExchangeReports.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "NumberKeys.h"
#include "QtText.h"
#include "ui_fmuFNData.h"
#include "untDriver.h"

#include <QScopeGuard>

namespace quorbin {

using common::GetResQ;

TfmFNData::TfmFNData(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFNData>())
{
    FUi->setupUi(this);
    UseFixedFont(FUi->Memo);
    FUi->Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Every button but Save goes through ConnectOperation; Save is instead wrapped in
    // common::Guarded with the page.
    AcceptNumberKeys(FUi->edtDocumentNumber);
    ConnectOperation(FUi->btnFNSendTLV, &TfmFNData::SendTLV);
    ConnectOperation(FUi->btnFNSendTLVOperation, &TfmFNData::SendTLVOperation);
    ConnectOperation(FUi->btnFNRequestFiscalDocumentTLV, &TfmFNData::RequestFiscalDocumentTLV);
    ConnectOperation(FUi->btnReadFiscalDocumentTLV, &TfmFNData::ReadFiscalDocumentTLV);
    ConnectOperation(FUi->btnReadTLVDoc, &TfmFNData::ReadTLVDoc);
    ConnectOperation(FUi->btnPrintText, &TfmFNData::PrintText);
    ConnectOperation(FUi->btn1, &TfmFNData::ReadLastDocument);
    connect(FUi->btnSave, &QAbstractButton::clicked, this, [this] { common::Guarded([this] { Save(); }, this); });
}

TfmFNData::~TfmFNData() = default;

std::int32_t TfmFNData::DocumentNumber() const
{
    return IntOfText(FUi->edtDocumentNumber->text());
}

namespace {
vontel::Text TLVText(const QString& memo)
{
    const QByteArray bytes = HexTextToBytes(memo);
    return vontel::BytesToText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
} // namespace

void TfmFNData::SendTLV()
{
    TDriver& drv = Driver();
    drv.setTLVData(TLVText(FUi->Memo->toPlainText()));
    Check(drv.FNSendTLV());
}

void TfmFNData::SendTLVOperation()
{
    TDriver& drv = Driver();
    drv.setTLVData(TLVText(FUi->Memo->toPlainText()));
    Check(drv.FNSendTLVOperation());
}

void TfmFNData::RequestFiscalDocumentTLV()
{
    FUi->Memo->clear();
    const std::int32_t number = DocumentNumber();
    TDriver& drv = Driver();
    drv.setDocumentNumber(number);
    Check(drv.FNRequestFiscalDocumentTLV());
    // Type and length are read back from the driver only after Check lets the request through.
    ShowReport(FUi->Memo, {QStringLiteral("%1: %2").arg(GetResQ("Тип документа")).arg(drv.DocumentType()),
                           QStringLiteral("%1: %2").arg(GetResQ("Длина док-та")).arg(drv.DataLength())});
}

// The memo holds every record read so far, even when a later read fails.
void TfmFNData::ReadFiscalDocumentTLV()
{
    FUi->Memo->clear();
    const std::int32_t number = DocumentNumber();
    QString text;
    // The guard writes the collected text when the method leaves, also when the read exits by an
    // exception.
    auto show = qScopeGuard([&] { FUi->Memo->setPlainText(text); });
    // The quorbin:: prefix reaches the free function, which the member of the same name would
    // otherwise hide; each record becomes hex followed by a blank.
    quorbin::ReadFiscalDocumentTLV(Driver(), number, [&](const QByteArray& record) { text += BytesToHexText(record) + u' '; });
}

void TfmFNData::SetTextRequest(std::int32_t documentNumber)
{
    TDriver& drv = Driver();
    drv.setRequestDocumentType(0);
    drv.setShowTagNumber(FUi->chbShowTag->isChecked());
    drv.setDocumentNumber(documentNumber);
}

void TfmFNData::ReadTLVDoc()
{
    FUi->Memo->clear();
    const std::int32_t number = DocumentNumber();
    SetTextRequest(number);
    TDriver& drv = Driver();
    drv.FNGetDocumentAsString();
    FUi->Memo->setPlainText(QString::fromStdU16String(drv.StringForPrinting()));
}

void TfmFNData::PrintText()
{
    FUi->Memo->clear();
    const std::int32_t number = DocumentNumber();
    SetTextRequest(number);
    TDriver& drv = Driver();
    // The memo is filled only when printing returns 0.
    if (drv.FNPrintDocument() == 0) FUi->Memo->setPlainText(QString::fromStdU16String(drv.StringForPrinting()));
}

void TfmFNData::ReadLastDocument()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.FNGetStatus());
    // The number comes from the status read, not from the edit field.
    SetTextRequest(drv.DocumentNumber());
    drv.FNGetDocumentAsString();
    FUi->Memo->setPlainText(QString::fromStdU16String(drv.StringForPrinting()));
}

void TfmFNData::Save()
{
    // The field's text goes in as typed: "15" proposes Doc15.hex, and an empty field proposes
    // Doc.hex.
    const QString proposed = QStringLiteral("Doc") + FUi->edtDocumentNumber->text() + QStringLiteral(".hex");
    SaveReportAs(this, FUi->Memo,
                 {GetResQ("Сохранить"), proposed,
                  GetResQ("Hex files (*.hex)") + QStringLiteral(";;") + GetResQ("Все файлы (*.*)"), QStringLiteral("hex")});
}

QUORBIN_REGISTER_PAGE(TfmFNData)

} // namespace quorbin

#include "moc_fmuFNData.cpp"
