/*
 * Reads one register by its number: three buttons each bind a register kind, and ReadRegister sets
 * RegisterNumber, calls the matching driver method and, on a zero result, fills the name and
 * content edits. On a refusal both edits are emptied, so stale values from an earlier register
 * never remain. An operation register holds a plain counter, which is scaled into a currency value
 * before formatting. The two cash kinds both take their content from ContentsOfCashRegister.
 */
#include "fmuTotalizers.h"

#include "FormRegistry.h"
#include "ui_fmuTotalizers.h"
#include "untDriver.h"

namespace quorbin {

TfmTotalizers::TfmTotalizers(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmTotalizers>())
{
    FUi->setupUi(this);
    // One entry per button, binding it to the register kind it reads.
    const std::pair<QPushButton*, TRegister> buttons[] = {{FUi->btnGetOperationReg, TRegister::Operation},
                                                          {FUi->btnGetCashReg, TRegister::Cash},
                                                          {FUi->btnGetCashRegEx, TRegister::CashEx}};
    for (auto [button, kind] : buttons)
        connect(button, &QPushButton::clicked, this, [this, kind = kind] { PageOperation([this, kind = kind] { ReadRegister(kind); }); });
}

TfmTotalizers::~TfmTotalizers() = default;

void TfmTotalizers::ReadRegister(TRegister kind)
{
    TDriver& drv = Driver();
    drv.setRegisterNumber(FUi->seRegisterNumber->value());
    // Picks the driver method for the kind; CashEx is the fallback branch.
    const int code = kind == TRegister::Operation ? drv.GetOperationReg()
                     : kind == TRegister::Cash    ? drv.GetCashReg()
                                                  : drv.GetCashRegEx();
    if (code != 0) {
        FUi->edtRegName->clear();
        FUi->edtRegContent->clear();
        return;
    }
    if (kind == TRegister::Operation) {
        FUi->edtRegName->setText(QString::fromStdU16String(drv.NameOperationReg()));
        // Scaling makes the counter a whole number of currency units: 42 becomes 42 ×
        // kCurrencyScale and, under a Russian locale, shows as "42,00".
        const auto whole = static_cast<vontel::Currency>(drv.ContentsOfOperationRegister()) * vontel::kCurrencyScale;
        FUi->edtRegContent->setText(QString::fromStdString(drv.AmountToStr(whole)));
        return;
    }
    FUi->edtRegName->setText(QString::fromStdU16String(kind == TRegister::Cash ? drv.NameCashReg() : drv.NameCashRegEx()));
    // Cash contents are already currency values, so they are formatted without scaling.
    FUi->edtRegContent->setText(QString::fromStdString(drv.AmountToStr(drv.ContentsOfCashRegister())));
}

QUORBIN_REGISTER_PAGE(TfmTotalizers)

} // namespace quorbin

#include "moc_fmuTotalizers.cpp"
