/*
 * Control-tape page. Each of its two buttons runs inside a TPageLoop tied to btnStop and the memo.
 * Each handler first sets the shift number, database path and trimmed serial and opens the shift's
 * query. It then walks the shift's documents, using the loop's StepStopped as the stop test. A
 * walk that counts nothing tells the user that no documents were found.
 */
#include "fmuDBSession.h"

#include "Application.h"
#include "DBSessionRun.h"
#include "Dialogs.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "PageLoop.h"
#include "QtText.h"
#include "ui_fmuDBSession.h"
#include "untDriver.h"

namespace quorbin {

TfmDBSession::TfmDBSession(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmDBSession>())
{
    FUi->setupUi(this);
    FUi->lblNote->setWordWrap(true);
    UseFixedFont(FUi->Memo);
    FLoop = new TPageLoop(this, FUi->btnStop, FUi->Memo);
    connect(FUi->btnPrintSession, &QPushButton::clicked, this, [this] { FLoop->Run([this] { PrintSession(); }); });
    connect(FUi->btnSessionTotals, &QPushButton::clicked, this, [this] { FLoop->Run([this] { SessionTotals(); }); });
}

TfmDBSession::~TfmDBSession() = default;

void TfmDBSession::Query()
{
    const vontel::Integer number = StrToInt(FUi->edtSessionNumber->text().toStdU16String());
    TDriver& drv = Driver();
    drv.setSessionNumber(number);
    drv.setDBFilePath(FUi->edtDBFilePath->text().toStdU16String());
    drv.setSerialNumber(FUi->edtSerialNumber->text().trimmed().toStdU16String());
    // A nonzero query code ends the handler here, so no walk starts and no "no documents" message
    // is shown.
    Check(drv.DBQueryDocumentsInSession());
}

void TfmDBSession::NoDocuments()
{
    common::GetDialogs().message(this, common::ApplicationTitle(), common::GetResQ("Нет найденных документов"),
                                 QMessageBox::Information);
}

void TfmDBSession::PrintSession()
{
    Query();
    // A zero count covers both an empty shift and a stop before the first document.
    if (PrintSessionDocuments(Driver(), [this] { return FLoop->StepStopped(); }) == 0) NoDocuments();
}

void TfmDBSession::SessionTotals()
{
    // Cleared before the query, so a failed query leaves no old totals in view.
    FUi->Memo->clear();
    Query();
    // Each receipt's four lines go in as one block, and the empty fourth line separates one
    // receipt from the next.
    const int counted = ListSessionTotals(
        Driver(), [this](const QStringList& lines) { FUi->Memo->appendPlainText(lines.join(u'\n')); },
        [this] { return FLoop->StepStopped(); });
    if (counted == 0) NoDocuments();
}

QUORBIN_REGISTER_PAGE(TfmDBSession)

} // namespace quorbin

#include "moc_fmuDBSession.cpp"
