#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Проверка связи по Ethernet".
class TfmCheckEthernet : public TParamPage {
    Q_OBJECT
public:
    explicit TfmCheckEthernet(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmCheckEthernet"));
        setWindowTitle(common::GetResQ("Проверка связи по Ethernet"));
    }
};

} // namespace pellingo
