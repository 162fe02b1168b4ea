#pragma once
// "Архив ФН": a range of the fiscal storage's archive documents saved by the driver into a ".crpt"
// or ".txt" file, and the notifications on sold marked goods saved into a notification archive
// file and confirmed; both stoppable, with progress and percentage.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFNArchive;
}

namespace quorbin {

class TPageLoop;

class TfmFNArchive : public TPage {
    Q_OBJECT
public:
    explicit TfmFNArchive(QWidget* parent = nullptr);
    ~TfmFNArchive() override;

    void UpdatePage() override { UpdateForm(); }
    // "Прервать" stays disabled when the other buttons come back outside an export.
    void EnableButtons(bool Value) override;

private:
    void UpdateForm();
    void ReadLastDoc();
    void GetNotificationCount();
    void ReadFNArchive();
    void SaveNotifications();

    std::unique_ptr<Ui::TfmFNArchive> FUi;
    TPageLoop* FLoop = nullptr;
};

} // namespace quorbin
