#pragma once
// "Тип налогообложения и режим работы ККТ": the tax systems, work modes, extended work modes and
// agent kinds as boxes of bits, the automat number, and the reasons for a re-registration.
#include "ParamPage.h"

#include <QList>

#include <cstdint>
#include <memory>

class QCheckBox;

namespace Ui {
class TfmWorkMode;
}

namespace pellingo {

class TfmWorkMode : public TParamPage {
    Q_OBJECT
public:
    explicit TfmWorkMode(QWidget* parent = nullptr);
    ~TfmWorkMode() override;

    void FormShow() override;
    void Next() override;

private:
    struct BitBox {
        QCheckBox* box;
        int bit;
    };
    static void SetBits(const QList<BitBox>& boxes, std::uint32_t value);
    static std::uint8_t Bits(const QList<BitBox>& boxes);
    // Checks the boxes of value's bits among those offered; the others are disabled and unchecked.
    void ShowWorkModeEx(std::uint32_t value, std::uint8_t offered);
    void UpdateAutomatNumber();
    void ReadDevice();
    void SelectReasonCodes();

    std::unique_ptr<Ui::TfmWorkMode> FUi;
    QList<BitBox> FTax, FWorkMode, FWorkModeEx, FAgent;
};

} // namespace pellingo
