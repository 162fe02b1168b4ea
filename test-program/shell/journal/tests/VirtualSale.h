#pragma once
// A receipt sold and closed on the virtual register through the driver (a shift opened first when
// none is): what the journal and the receipt database then keep. Shared by the page sets' tests.
#include "TDriver.h"

#include <gtest/gtest.h>

namespace quorbin::testing {

inline void SellOnVirtualRegister(TDriver& drv, const char* item, vontel::Currency price, double quantity)
{
    drv.FNOpenSession(); // a shift already open answers an error and stays open
    drv.setCheckType(1);
    drv.setQuantity(quantity);
    drv.setPrice(price);
    drv.setSumm1(0);
    drv.setDepartment(1);
    drv.setStringForPrinting(vontel::FromUtf8(item));
    ASSERT_EQ(drv.FNOperation(), 0);
    drv.setSumm1(vontel::CurrencyFromDouble(vontel::CurrencyToDouble(price) * quantity));
    ASSERT_EQ(drv.FNCloseCheckEx(), 0);
}

} // namespace quorbin::testing
