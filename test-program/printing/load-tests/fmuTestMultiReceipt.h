#pragma once
// "Тестовые чеки": the receipt generator (LoadTest.h) run from the page's controls, on the GUI
// thread with "Прервать", under the port lock, with its progress shown after each receipt.
#include "LoadTest.h"
#include "Page.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TfmTestMultiReceipt;
}

namespace quorbin {

class TPageLoop;

class TfmTestMultiReceipt : public TPage {
    Q_OBJECT
public:
    explicit TfmTestMultiReceipt(QWidget* parent = nullptr);
    ~TfmTestMultiReceipt() override;

    void UpdatePage() override;

    // The parameters as the controls stand; a conversion error before any device call.
    TTestReceiptParams ReadParams() const;
    // The seed of the next run (tests fix it; otherwise the clock), the bound of the busy retries,
    // and a look after each receipt (a test's).
    void SetSeed(std::uint32_t seed) { FSeed = seed; }
    void SetRetryLimit(int limit) { FRetryLimit = limit; }
    void SetOnReceipt(std::function<void(const TReceiptTestState&)> onReceipt) { FOnReceipt = std::move(onReceipt); }
    bool Running() const;

private:
    void RunTest();
    void ShowProgress(const TReceiptTestState& state);
    void UpdateEnabling();

    std::unique_ptr<Ui::TfmTestMultiReceipt> FUi;
    TPageLoop* FLoop = nullptr;
    QDateTime FStartTime;
    std::optional<std::uint32_t> FSeed;
    int FRetryLimit = TBusyRetry::kDefaultLimit;
    std::function<void(const TReceiptTestState&)> FOnReceipt;
};

} // namespace quorbin
