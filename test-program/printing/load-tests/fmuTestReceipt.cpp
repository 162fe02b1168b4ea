/*
 * Prints one receipt through the older receipt commands. PrintReceipt locks the port, reads the
 * status, and cancels with SysAdminCancelCheck when ECRMode is 8. For each sale it sets a fixed
 * price, quantity, department, zero taxes and a numbered text, sells with busy retries, and prints
 * the requested lines. It always closes with CloseCheck, even after zero sales. A scope guard
 * unlocks the port on every exit.
 */
#include "fmuTestReceipt.h"

#include "BusyRetry.h"
#include "FormRegistry.h"
#include "LoopPause.h"
#include "PageLoop.h"
#include "QtText.h"
#include "ResultCodes.h"
#include "ui_fmuTestReceipt.h"
#include "untDriver.h"

namespace quorbin {

TfmTestReceipt::TfmTestReceipt(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmTestReceipt>())
    , FRetryLimit(TBusyRetry::kDefaultLimit)
{
    FUi->setupUi(this);
    // The loop gets no stop button, so a receipt can't be interrupted from this page.
    FLoop = new TPageLoop(this, nullptr);
    connect(FUi->btnTestReceipt, &QAbstractButton::clicked, this, [this] { FLoop->Run([this] { PrintReceipt(); }); });
}

TfmTestReceipt::~TfmTestReceipt() = default;

void TfmTestReceipt::PrintReceipt()
{
    const int sales = FUi->seSaleCount->value();
    const int lines = FUi->seLineCount->value();
    const TBusyRetry::Pause pause = LoopPause(FLoop);
    TDriver& drv = Driver();
    // The guard exists before LockPort is called, so UnlockPort runs even when locking or any
    // later Check throws.
    struct Unlock {
        TDriver& drv;
        ~Unlock() { drv.UnlockPort(); }
    } const unlock{drv};
    Check(drv.LockPort());
    Check(drv.GetECRStatus());
    if (drv.ECRMode() == 8) Check(drv.SysAdminCancelCheck());
    const QByteArray sale = common::GetResQ("Продажа").toUtf8();
    const QByteArray line = common::GetResQ("строка").toUtf8();
    for (int n = 1; n <= sales; ++n) {
        Check(drv.WaitForPrinting());
        drv.setPrice(100);
        drv.setQuantity(0.001);
        drv.setDepartment(1);
        drv.setTax1(0);
        drv.setTax2(0);
        drv.setTax3(0);
        drv.setTax4(0);
        drv.setStringForPrinting(QString::asprintf("%s № %d", sale.constData(), n).toStdU16String());
        // Sale is repeated while it returns PrintingPrevious, with a pause between tries, up to
        // FRetryLimit calls. A Sale answered 80 and then 0 is called twice.
        Check(TBusyRetry::Run("Sale", vontel::rc::PrintingPrevious, [&drv] { return drv.Sale(); }, pause, FRetryLimit));
        drv.setUseJournalRibbon(false);
        drv.setUseReceiptRibbon(true);
        for (int m = 1; m <= lines; ++m) {
            drv.setStringForPrinting(
                QString::asprintf("%s № %d, %s %d", sale.constData(), n, line.constData(), m).toStdU16String());
            Check(drv.PrintString());
        }
    }
    // This runs after the loop whatever the sale count, so 0 sales still produce a CloseCheck.
    drv.setSumm1(0);
    drv.setStringForPrinting(u"");
    Check(TBusyRetry::Run("CloseCheck", vontel::rc::PrintingPrevious, [&drv] { return drv.CloseCheck(); }, pause,
                          FRetryLimit));
}

QUORBIN_REGISTER_PAGE(TfmTestReceipt)

} // namespace quorbin

#include "moc_fmuTestReceipt.cpp"
