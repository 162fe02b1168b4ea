#pragma once
// "БД чеков": one fiscal document found in the driver's receipt database, shown or printed.
#include "Page.h"
#include "TDriver.h"

#include <memory>

namespace Ui {
class TfmDB;
}

namespace quorbin {

class TPageLoop;

class TfmDB : public TPage {
    Q_OBJECT
public:
    explicit TfmDB(QWidget* parent = nullptr);
    ~TfmDB() override;

private:
    // The three properties both buttons set, read from the edits.
    void SetQuery();
    void ClearResults();
    void ShowSignAndTime(TDriver& drv);
    void FindDocument();
    void PrintDocument();
    std::unique_ptr<Ui::TfmDB> FUi;
};

} // namespace quorbin
