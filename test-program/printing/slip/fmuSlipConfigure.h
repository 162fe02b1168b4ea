#pragma once
// "Конфигурация": the slip document's width, length, print orientation and its 199 line
// intervals; configures the slip document in the driver; to and from the device's tables 10 and 11.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmSlipConfigure;
}

namespace quorbin {

struct TSlipConfiguration;

class TfmSlipConfigure : public TPage {
    Q_OBJECT
    // Its defaults go into the slip parameter store at set-up, which is saved whole at exit.
    Q_CLASSINFO("FillsParamsStore", "true")
public:
    explicit TfmSlipConfigure(QWidget* parent = nullptr);
    ~TfmSlipConfigure() override;

    void Initialize() override;
    void UpdateObject() override;

    static constexpr int kIntervalCount = 199;
    // The editor row of interval k, 1 to 199 (rows counted from 0).
    static int IntervalRow(int k) { return 2 + k; }

private:
    void ConfigureSlipDocument();
    void ConfigureStandardSlipDocument();
    void LoadFromTables();
    void SaveToTables();
    void AddDefaultRows();
    void Defaults();
    void StoreParams();

    TSlipConfiguration Configuration() const;
    int GetItem(const QString& key) const;

    std::unique_ptr<Ui::TfmSlipConfigure> FUi;
};

} // namespace quorbin
