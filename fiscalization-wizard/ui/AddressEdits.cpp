/*
 * Acts on all eight widgets together and copies a WiredSettings to and from the four edits. Take
 * leaves the settings' DNS as it was.
 */
#include "AddressEdits.h"

#include "IPAddressEdit.h"

#include <QLabel>

namespace pellingo {

void TAddressEdits::SetEnabled(bool enabled) const
{
    // The casts give the initializer list a single element type, since the edits and the labels
    // are different classes.
    for (QWidget* w : {static_cast<QWidget*>(IP), static_cast<QWidget*>(Mask), static_cast<QWidget*>(Gateway),
                       static_cast<QWidget*>(DNS), static_cast<QWidget*>(IPLabel), static_cast<QWidget*>(MaskLabel),
                       static_cast<QWidget*>(GatewayLabel), static_cast<QWidget*>(DNSLabel)})
        w->setEnabled(enabled);
}

void TAddressEdits::Show(const WiredSettings& s) const
{
    IP->SetAddress(s.IP);
    Gateway->SetAddress(s.Gateway);
    Mask->SetAddress(s.Mask);
    DNS->SetAddress(s.DNS);
}

void TAddressEdits::Take(WiredSettings& s) const
{
    s.IP = IP->Address();
    s.Gateway = Gateway->Address();
    // DNS is not read back, so s.DNS keeps its earlier value.
    s.Mask = Mask->Address();
}

} // namespace pellingo
