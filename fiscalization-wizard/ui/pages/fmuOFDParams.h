#pragma once
// "Настройки ОФД": the OFD's server, port, name, sites and INN, filled from the device and kept in
// an XML template file on request.
#include "OFDTemplate.h"
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmOFDParams;
}

namespace pellingo {

class TfmOFDParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmOFDParams(QWidget* parent = nullptr);
    ~TfmOFDParams() override;

    void FormShow() override;
    void Next() override;

    TOFDTemplate Edits() const;
    void SetEdits(const TOFDTemplate& values);

private:
    void OpenFile();
    void SaveFile();

    std::unique_ptr<Ui::TfmOFDParams> FUi;
};

} // namespace pellingo
