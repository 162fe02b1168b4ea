#pragma once
// "Операции" of the journal: activation (confirmed), archive initialization, closing (confirmed) and test, interruption and the error code to answer with.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmEJOperations;
}

namespace quorbin {

class TPageLoop;

class TfmEJOperations : public TPage {
    Q_OBJECT
public:
    explicit TfmEJOperations(QWidget* parent = nullptr);
    ~TfmEJOperations() override;

private:
    // The application's warning with OK and Cancel; true for OK.
    bool Confirmed(const char* text);
    void Activization();
    void CloseArchive();
    void SetResultCode();
    std::unique_ptr<Ui::TfmEJOperations> FUi;
};

} // namespace quorbin
