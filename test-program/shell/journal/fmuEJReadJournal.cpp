/*
 * Reads a range of journal sessions from the device, either whole control tapes or session totals,
 * inside the page loop so that Stop can end it between lines. Every line received is kept in
 * FLines and, only when "show" is checked, also echoed to the memo, while two labels count
 * sessions and lines and a progress bar moves once per session. Saving writes FLines, not the
 * memo, under a name made from the last range read. Clearing therefore empties only the memo and
 * leaves the kept lines to be saved.
 */
#include "fmuEJReadJournal.h"

#include "Application.h"
#include "Dialogs.h"
#include "EJPageTools.h"
#include "EJReader.h"
#include "FileUtils.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "PageLoop.h"
#include "QtText.h"
#include "SaveFile.h"
#include "ui_fmuEJReadJournal.h"
#include "untDriver.h"

#include <QFontDialog>
#include <QScopeGuard>

namespace quorbin {

TfmEJReadJournal::TfmEJReadJournal(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmEJReadJournal>())
{
    FUi->setupUi(this);
    UseFixedFont(FUi->Memo);
    FUi->ProgressBar->setVisible(false);
    // Read runs under FLoop, which handles the stop button and whose StepStopped is the stop test
    // polled by the session reader.
    FLoop = new TPageLoop(this, FUi->btnStop, FUi->Memo);
    connect(FUi->btnEJReadJournal, &QPushButton::clicked, this, [this] { FLoop->Run([this] { Read(false); }); });
    connect(FUi->btnEJReadDayTotal, &QPushButton::clicked, this, [this] { FLoop->Run([this] { Read(true); }); });
    // Saving talks to no device, so it runs guarded on its own rather than inside FLoop.
    connect(FUi->btnSaveData, &QPushButton::clicked, this, [this] { common::Guarded([this] { SaveData(); }, this); });
    connect(FUi->btnClear, &QPushButton::clicked, this, &TfmEJReadJournal::ClearMemo);
    connect(FUi->btnFont, &QPushButton::clicked, this, &TfmEJReadJournal::ChooseFont);
}

TfmEJReadJournal::~TfmEJReadJournal() = default;

void TfmEJReadJournal::Read(bool totals)
{
    // Each read starts from nothing, so a later save holds only the lines of this range.
    FLines.clear();
    FLineCount = 0;
    FUi->lblDayCount->setText(QStringLiteral("0"));
    FUi->lblLineCount->setText(QStringLiteral("0"));
    FUi->Memo->clear();
    const int first = FUi->seDayNumber1->value();
    const int last = FUi->seDayNumber2->value();
    // The proposed file name follows the mode and range: totals over 1..1 give
    // "Итоги_смен_1-1.txt", and tapes over 3..5 give "Контрольная_лента_3-5.txt".
    FFileName = EJDefaultFileName(totals, first, last);
    // One step per session, so the bar is full after the last one (also for a single session).
    FUi->ProgressBar->setRange(0, std::max(1, EJSessionCount(first, last)));
    FUi->ProgressBar->setValue(0);
    FUi->ProgressBar->setVisible(true);
    // The guard hides the bar on every exit from Read, whether after the last session, after a
    // stop or after an exception.
    const auto hide = qScopeGuard([this] { FUi->ProgressBar->setVisible(false); });
    const bool show = FUi->chbShowData->isChecked();
    ReadEKLZSessions(
        Driver(), {first, last, totals},
        [this, show](const QString& line) {
            // The line is kept even when it is not shown, which is what the saved file is built
            // from.
            FLines << line;
            if (show) FUi->Memo->appendPlainText(u' ' + line);
            FUi->lblLineCount->setText(QString::number(++FLineCount));
        },
        [this](int done) {
            // done is the number of sessions finished so far; for a range of 3..5 the bar ends at
            // 3 of 3.
            FUi->lblDayCount->setText(QString::number(done));
            FUi->ProgressBar->setValue(FUi->ProgressBar->value() + 1);
        },
        [this] { return FLoop->StepStopped(); });
}

void TfmEJReadJournal::SaveData()
{
    const QString folder = QString::fromStdString(common::GetModulePath());
    // The dialog is offered the program's folder joined with FFileName, and "TXT" is the extension
    // added when the chosen name has none.
    common::SaveTextFileAs(this,
                           {common::GetResQ("Сохранить"), folder + FFileName, common::GetResQ("Текстовые файлы (*.txt)"),
                            QStringLiteral("TXT")},
                           FLines);
}

void TfmEJReadJournal::ClearMemo()
{
    // FLines and the counters stay, so "Сохранить" after this still writes every line of the last
    // read.
    FUi->Memo->clear();
}

void TfmEJReadJournal::ChooseFont()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, FUi->Memo->font(), this);
    if (ok) FUi->Memo->setFont(font);
}

QUORBIN_REGISTER_PAGE(TfmEJReadJournal)

} // namespace quorbin

#include "moc_fmuEJReadJournal.cpp"
