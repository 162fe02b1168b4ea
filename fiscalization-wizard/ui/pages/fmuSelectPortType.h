#pragma once
// "Выберите тип подключения к ККТ": a serial port or TCP, and the system administrator's password
// the driver uses from here on.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmSelectPortType;
}

namespace pellingo {

class TListChoice;

class TfmSelectPortType : public TParamPage {
    Q_OBJECT
public:
    explicit TfmSelectPortType(QWidget* parent = nullptr);
    ~TfmSelectPortType() override;

    void FormShow() override;
    void Next() override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::TfmSelectPortType> FUi;
    TListChoice* FChoice;
};

} // namespace pellingo
