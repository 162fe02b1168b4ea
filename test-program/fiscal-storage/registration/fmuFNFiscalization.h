#pragma once
// "Фискализация ФН": the registration and re-registration reports with the automat number, the
// extended work modes and reason codes written to the device tables first; the registration
// results, the registration document as text and as TLV; the tax-system and work-mode codes built
// from their boxes; the reason-code dialog.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFNFiscalization;
}

namespace quorbin {

struct TFNRegistrationResult;
struct TRegistrationInput;

class TfmFNFiscalization : public TPage {
    Q_OBJECT
public:
    explicit TfmFNFiscalization(QWidget* parent = nullptr);
    ~TfmFNFiscalization() override;

    void UpdatePage() override;
    // The tax-system and work-mode codes are not stored: they are built again from their boxes.
    void ParamsLoaded() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TRegistrationInput Input() const;
    // The INN length is checked before the operation starts.
    void RegistrationClick(bool reregistration);
    void BeginRegistrationReport();
    void GetFiscalizationResult();
    void GetFiscalizationResultByNumber();
    void GetDocumentAsString();
    void RequestRegistrationTLV();
    void ReasonCodesClick();
    // The result into the memo and the controls.
    void ShowResult(const QString& heading, const TFNRegistrationResult& result);

    void TaxClick();
    void WorkModeClick();
    void UpdateForm();

    std::unique_ptr<Ui::TfmFNFiscalization> FUi;
};

} // namespace quorbin
