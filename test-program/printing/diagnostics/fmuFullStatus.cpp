/*
 * Shows the full-status dump in the page's memo. The Get button runs TFullStatusDump inside the
 * page loop, with the loop's stop check and step as the dump's hooks and the memo as its sink.
 * Save writes the memo to a file picked in a dialog.
 */
#include "fmuFullStatus.h"

#include "Dialogs.h"
#include "FormRegistry.h"
#include "FullStatusDump.h"
#include "MemoReport.h"
#include "PageLoop.h"
#include "QtText.h"
#include "ui_fmuFullStatus.h"
#include "untDriver.h"

namespace quorbin {

TfmFullStatus::TfmFullStatus(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFullStatus>())
{
    FUi->setupUi(this);
    FLoop = new TPageLoop(this, FUi->btnStop, FUi->Memo);
    // A failed check ends the dump with the platform's text for an aborted operation.
    FLoop->SetSilentAbortText(common::GetResQ("Операция прервана"));
    connect(FUi->btnGet, &QPushButton::clicked, this, [this] {
        FLoop->Run([this] { GetStatus(); });
        // Enabled again after Run returns, so the stop button is clickable after every dump.
        FUi->btnStop->setEnabled(true);
    });
    ConnectOperation(FUi->btnSave, &TfmFullStatus::Save);
    // "Прервать" stays available, between dumps too.
    FUi->btnStop->setEnabled(true);
}

TfmFullStatus::~TfmFullStatus() = default;

void TfmFullStatus::GetStatus()
{
    // The memo is cleared first, so a new dump never follows the lines of the previous one.
    FUi->Memo->clear();
    TFullStatusDump dump(Driver(), {[this] { FLoop->CheckStop(); }, [this] { FLoop->Step(); }},
                         [this](const QStringList& lines) { AddReport(FUi->Memo, lines); });
    dump.Run();
    // Moves the cursor to the start so the finished report shows from its head.
    FUi->Memo->moveCursor(QTextCursor::Start);
}

void TfmFullStatus::Save()
{
    // The arguments are the dialog title, an empty starting name, the text and all-files filters,
    // and "txt" as the default suffix.
    SaveReportAs(this, FUi->Memo,
                 {common::GetResQ("Сохранить"), QString(),
                  common::GetResQ("Текстовые файлы (*.txt)") + QStringLiteral(";;") + common::GetResQ("Все файлы (*.*)"),
                  QStringLiteral("txt")});
}

QUORBIN_REGISTER_PAGE(TfmFullStatus)

} // namespace quorbin

#include "moc_fmuFullStatus.cpp"
