/*
 * Reads the device's cash registers into the memo, either the 256 ordinary ones numbered 0 to 255
 * or the 130 extended ones numbered from 4096. Both buttons run ReadRegisters inside the page
 * loop, which provides the stop check and the per-register step. The first register the device
 * refuses throws ELoopAbort carrying the error line, which ends the list.
 */
#include "fmuCashTotalizer.h"

#include "FormRegistry.h"
#include "MemoReport.h"
#include "PageLoop.h"
#include "QtText.h"
#include "RegisterLines.h"
#include "ui_fmuCashTotalizer.h"
#include "untDriver.h"

#include <QPlainTextEdit>

namespace quorbin {

namespace {
constexpr int kCashCount = 256;
constexpr int kExtendedFirst = 4096;
constexpr int kExtendedCount = 130;
} // namespace

TfmCashTotalizer::TfmCashTotalizer(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmCashTotalizer>())
{
    FUi->setupUi(this);
    FLoop = new TPageLoop(this, FUi->btnStop, FUi->Memo);
    connect(FUi->btnReadCash, &QPushButton::clicked, this, [this] { FLoop->Run([this] { ReadRegisters(false); }); });
    connect(FUi->btnReadCashEx, &QPushButton::clicked, this, [this] { FLoop->Run([this] { ReadRegisters(true); }); });
}

TfmCashTotalizer::~TfmCashTotalizer() = default;

void TfmCashTotalizer::ReadRegisters(bool extended)
{
    FUi->Memo->clear();
    AddReport(FUi->Memo, RegisterListHead(extended ? common::GetResQ(" ДЕНЕЖНЫЕ РЕГИСТРЫ (К):")
                                                   : common::GetResQ(" ДЕНЕЖНЫЕ РЕГИСТРЫ:")));
    TDriver& drv = Driver();
    const int first = extended ? kExtendedFirst : 0;
    const int count = extended ? kExtendedCount : kCashCount;
    // The stop is checked before each register, so a stop takes effect between device calls. The
    // number must be set before the get call, and the name and contents are read only after the
    // call succeeds.
    for (int i = first; i < first + count; ++i) {
        FLoop->CheckStop();
        drv.setRegisterNumber(i);
        // Every cash register exists, so any refusal is an error.
        if ((extended ? drv.GetCashRegEx() : drv.GetCashReg()) != 0)
            throw ELoopAbort(RegisterErrorText(drv.ResultCode(), QString::fromStdU16String(drv.ResultCodeDescription())));
        const QString name = QString::fromStdU16String(extended ? drv.NameCashRegEx() : drv.NameCashReg());
        AddReport(FUi->Memo, {RegisterValueLine(i, name, QString::fromStdString(drv.AmountToStr(drv.ContentsOfCashRegister())))});
        FLoop->Step();
    }
    // Moves the cursor back to the start, so the list is shown from its head rather than its last
    // line.
    FUi->Memo->moveCursor(QTextCursor::Start);
}

QUORBIN_REGISTER_PAGE(TfmCashTotalizer)

} // namespace quorbin

#include "moc_fmuCashTotalizer.cpp"
