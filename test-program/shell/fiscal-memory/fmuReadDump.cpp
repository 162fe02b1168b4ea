/*
 * Implements the "Дамп" page. The single-step buttons call DampRequest, GetData or
 * InterruptDataStream on the GUI thread. Start asks for the block count, resets the counters and
 * hands Download to the worker, while a 500 ms timer copies FBlockNumber into the progress bar.
 * Download appends each block's bytes to FDump until the count is reached, a stop is requested or
 * GetData fails. Completed then runs on the GUI thread, enables the buttons and shows either the
 * exception or the driver's error. ViewData and SaveDump read FDump, so they show whatever was
 * received, a partial dump after a stop included.
 */
#include "fmuReadDump.h"

#include "Application.h"
#include "Dialogs.h"
#include "DumpFile.h"
#include "DumpFormat.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "QtText.h"
#include "fmuDump.h"
#include "ui_fmuReadDump.h"
#include "untDriver.h"

#include <QTimer>

namespace quorbin {

namespace {

// Marks a text for the catalogue; it is translated where it is shown.
constexpr const char* tr_noop(const char* text)
{
    // Returns the text unchanged; Initialize translates it through GetResQ when it fills the
    // combo.
    return text;
}

struct TDeviceItem {
    const char* text;
    int code;
};

// Each label begins with its code in hex. The code is stored as the item's data, so SetDeviceCode
// sends that number and not the combo's index.
constexpr TDeviceItem kDevices[] = {
    {tr_noop("00h Стационарная проверка ФП"), 0x00},
    {tr_noop("01h Накопитель ФП1"), 0x01},
    {tr_noop("02h Накопитель ФП2"), 0x02},
    {tr_noop("03h Часы"), 0x03},
    {tr_noop("04h Энергонезависимая память"), 0x04},
    {tr_noop("05h Процессор ФП / Память программ ФП"), 0x05},
    {tr_noop("06h Память программ"), 0x06},
    {tr_noop("07h Оперативная память"), 0x07},
    {tr_noop("08h Образ файловой системы"), 0x08},
    {tr_noop("09h Образ uLinux"), 0x09},
    {tr_noop("0Ah Исполняемый файл ПО"), 0x0A},
    {tr_noop("86h Память программ КЯ"), 0x86},
};

constexpr int kProgressInterval = 500; // ms

} // namespace

TfmReadDump::TfmReadDump(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmReadDump>())
    , FTimer(new QTimer(this))
{
    FUi->setupUi(this);
    FTimer->setInterval(kProgressInterval);
    connect(FTimer, &QTimer::timeout, this, &TfmReadDump::ShowProgress);
    ConnectOperation(FUi->btnDampRequest, &TfmReadDump::DampRequest);
    ConnectOperation(FUi->btnGetData, &TfmReadDump::GetData);
    ConnectOperation(FUi->btnInterruptDataStream, &TfmReadDump::InterruptDataStream);
    ConnectOperation(FUi->btnStart, &TfmReadDump::Start);
    connect(FUi->btnStop, &QPushButton::clicked, this, &TfmReadDump::Stop);
    connect(FUi->btnViewData, &QPushButton::clicked, this, &TfmReadDump::ViewData);
    connect(FUi->btnSaveDump, &QPushButton::clicked, this, [this] { common::Guarded([this] { SaveDump(); }, this); });
    FUi->btnStop->setEnabled(false);
}

TfmReadDump::~TfmReadDump() = default;

void TfmReadDump::Initialize()
{
    // Cleared before filling, so repeated Initialize calls never duplicate items; the selection
    // goes back to the first device.
    FUi->cbDeviceCode->clear();
    for (const TDeviceItem& item : kDevices) FUi->cbDeviceCode->addItem(common::GetResQ(item.text), item.code);
    FUi->cbDeviceCode->setCurrentIndex(0);
}

void TfmReadDump::EnableButtons(bool Value)
{
    // TPage sets every button first. When enabling during a download, every button is disabled
    // again, and then Stop alone comes back unless a stop was already requested.
    TPage::EnableButtons(Value);
    if (!Value) return;
    if (Downloading()) common::ForEachButton(this, [](QAbstractButton* button) { button->setEnabled(false); });
    FUi->btnStop->setEnabled(Downloading() && !FWorker.StopRequested());
}

void TfmReadDump::SetDeviceCode(TDriver& drv)
{
    drv.setDeviceCode(FUi->cbDeviceCode->currentData().toInt());
}

void TfmReadDump::DampRequest()
{
    TDriver& drv = Driver();
    SetDeviceCode(drv);
    if (drv.DampRequest() == 0)
        FUi->edtBlockCount->setText(QString::number(drv.DataBlockNumber()));
    else
        FUi->edtBlockCount->clear();
}

void TfmReadDump::GetData()
{
    TDriver& drv = Driver();
    // The memo is cleared before the call, so a failure never leaves an earlier block showing.
    FUi->Memo->clear();
    if (drv.GetData() != 0) {
        FUi->edtBlockNumber->clear();
        return;
    }
    FUi->edtBlockNumber->setText(QString::number(drv.DataBlockNumber()));
    // DataBlock arrives as text. DataBlockBytes turns it back into the raw bytes, and every byte
    // value survives that trip. DataBlockLines then splits the bytes into lines of 16.
    ShowReport(FUi->Memo, DataBlockLines(DataBlockBytes(drv.DataBlock())));
}

void TfmReadDump::InterruptDataStream()
{
    Driver().InterruptDataStream();
}

void TfmReadDump::Start()
{
    TDriver& drv = Driver();
    SetDeviceCode(drv);
    // A failed count request starts nothing and keeps the previous dump.
    if (drv.DampRequest() != 0) return;
    FCount = drv.DataBlockNumber();
    FDump.clear();
    FResultCode = 0;
    FResultCodeDescription.clear();
    FBlockNumber = 0;
    // A negative count is clamped to 0 for the range; Download's loop then does not run at all.
    FUi->ProgressBar->setRange(0, std::max(FCount, 0));
    FUi->ProgressBar->setValue(0);
    FUi->ProgressBar->show();
    FUi->lblCount->setText(QString());
    FUi->lblCount->show();
    // The counters are reset before the worker starts because Download writes them from the other
    // thread.
    FWorker.Start([this](TWorkerRun& run) { Download(run); }, [this](std::exception_ptr error) { Completed(error); });
    FTimer->start();
}

// On the worker thread: the driver, FDump and the counters only.
void TfmReadDump::Download(TWorkerRun& run)
{
    TDriver& drv = Driver();
    // Blocks are counted from 1, so FBlockNumber equals the number of blocks appended; after three
    // good blocks and a failure it stays at 3.
    for (int i = 1; i <= FCount; ++i) {
        if (run.StopRequested()) break;
        if (drv.GetData() != 0) {
            // The error is only stored here; Completed shows it on the GUI thread, because widgets
            // must not be touched from this thread.
            FResultCode = drv.ResultCode();
            FResultCodeDescription = QString::fromStdU16String(drv.ResultCodeDescription());
            break;
        }
        FDump += DataBlockBytes(drv.DataBlock());
        FBlockNumber = i;
    }
    // A finished or stopped run ends with InterruptDataStream; after a GetData failure no
    // interrupt is sent.
    if (FResultCode == 0) drv.InterruptDataStream();
}

void TfmReadDump::Stop()
{
    // Only asks the worker to stop; the loop sees the request before its next block, and the
    // blocks already in FDump stay.
    FWorker.Stop();
    FUi->btnStop->setEnabled(false);
    FUi->ProgressBar->hide();
}

void TfmReadDump::ShowProgress()
{
    // FBlockNumber is atomic because this GUI-thread read overlaps the worker's writes.
    FUi->ProgressBar->setValue(FBlockNumber);
    FUi->lblCount->setText(common::GetResQ("Получено блоков: %d").replace(QStringLiteral("%d"), QString::number(FBlockNumber)));
}

// On the GUI thread, after the worker has ended.
void TfmReadDump::Completed(std::exception_ptr error)
{
    FTimer->stop();
    // Every button is enabled, then Stop is disabled again, since nothing is running now.
    common::ForEachButton(this, [](QAbstractButton* button) { button->setEnabled(true); });
    FUi->btnStop->setEnabled(false);
    FUi->ProgressBar->hide();
    FUi->lblCount->hide();
    if (error) {
        common::ShowException(error, this);
    } else if (FResultCode != 0) {
        // The placeholders are replaced by hand: %d with the code, then %s with the description.
        common::GetDialogs().message(this, common::ApplicationTitle(),
                                     common::GetResQ("Ошибка %d: %s")
                                         .replace(QStringLiteral("%d"), QString::number(FResultCode))
                                         .replace(QStringLiteral("%s"), FResultCodeDescription),
                                     QMessageBox::Warning);
    }
}

void TfmReadDump::ViewData()
{
    ShowDumpDlg(this, FDump);
}

void TfmReadDump::SaveDump()
{
    SaveDumpAs(this, FDump);
}

QUORBIN_REGISTER_PAGE(TfmReadDump)

} // namespace quorbin

#include "moc_fmuReadDump.cpp"
