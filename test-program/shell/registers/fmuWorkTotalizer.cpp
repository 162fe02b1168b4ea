/*
 * Lists the device's operation registers into the memo from number 0 up to 255. The read runs
 * inside a TPageLoop that is given the stop button and the memo: CheckStop is called before each
 * register and Step after each written line. Result 51 (BadParameters) means the list has ended,
 * so the loop finishes quietly. Any other error throws ELoopAbort with an error line. The
 * formatter is created once, before the loop, from CapFN.
 */
#include "fmuWorkTotalizer.h"

#include "FormRegistry.h"
#include "MemoReport.h"
#include "PageLoop.h"
#include "QtText.h"
#include "RegisterLines.h"
#include "ResultCodes.h"
#include "ui_fmuWorkTotalizer.h"
#include "untDriver.h"

#include <QPlainTextEdit>

namespace quorbin {

namespace {
// The upper limit on register numbers, used when the device never answers 51.
constexpr int kRegisterCount = 256;
}

TfmWorkTotalizer::TfmWorkTotalizer(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmWorkTotalizer>())
{
    FUi->setupUi(this);
    // The Read button starts ReadAll only through this loop.
    FLoop = new TPageLoop(this, FUi->btnStop, FUi->Memo);
    connect(FUi->btnReadAll, &QPushButton::clicked, this, [this] { FLoop->Run([this] { ReadAll(); }); });
}

TfmWorkTotalizer::~TfmWorkTotalizer() = default;

void TfmWorkTotalizer::ReadAll()
{
    FUi->Memo->clear();
    AddReport(FUi->Memo, RegisterListHead(common::GetResQ(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:")));
    TDriver& drv = Driver();
    // CapFN is read once for the whole list; it decides which registers pair up with a total.
    TOperationRegLines lines(drv.CapFN());
    for (int i = 0; i < kRegisterCount; ++i) {
        // Called before each driver call, so a stop takes effect between two registers.
        FLoop->CheckStop();
        drv.setRegisterNumber(i);
        if (drv.GetOperationReg() != 0) {
            // 51: there are no more registers.
            if (drv.ResultCode() == vontel::rc::BadParameters) break;
            // Ends the list, and the memo's last line becomes the error with its code and the
            // driver's description.
            throw ELoopAbort(RegisterErrorText(drv.ResultCode(), QString::fromStdU16String(drv.ResultCodeDescription())));
        }
        const QString line = lines.Line(i, QString::fromStdU16String(drv.NameOperationReg()), drv.ContentsOfOperationRegister());
        AddReport(FUi->Memo, {line});
        FLoop->Step();
    }
    // Moves the cursor so the view returns to the top of the finished list.
    FUi->Memo->moveCursor(QTextCursor::Start);
}

QUORBIN_REGISTER_PAGE(TfmWorkTotalizer)

} // namespace quorbin

#include "moc_fmuWorkTotalizer.cpp"
