/*
 * Ethernet link-check page; all its behaviour comes from TfmCheckLAN, given only an object name
 * and caption.
 */
#include "fmuCheckEthernet.h"

#include <QtText.h>

namespace pellingo {

TfmCheckEthernet::TfmCheckEthernet(QWidget* parent)
    : TfmCheckLAN(QStringLiteral("fmCheckEthernet"), common::GetResQ("Проверка связи по Ethernet"), parent)
{
}

} // namespace pellingo

#include "moc_fmuCheckEthernet.cpp"
