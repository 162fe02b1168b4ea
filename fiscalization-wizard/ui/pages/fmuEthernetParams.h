#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Параметры Ethernet".
class TfmEthernetParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmEthernetParams(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmEthernetParams"));
        setWindowTitle(common::GetResQ("Параметры Ethernet"));
    }
};

} // namespace pellingo
