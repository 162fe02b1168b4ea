/*
 * RNDIS link-check page; everything beyond its name and caption comes from TfmCheckLAN.
 */
#include "fmuCheckRNDIS.h"

#include <QtText.h>

namespace pellingo {

TfmCheckRNDIS::TfmCheckRNDIS(QWidget* parent)
    : TfmCheckLAN(QStringLiteral("fmCheckRNDIS"), common::GetResQ("Проверка связи по RNDIS"), parent)
{
}

} // namespace pellingo

#include "moc_fmuCheckRNDIS.cpp"
