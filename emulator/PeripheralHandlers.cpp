// The register as an IBM-mode printer (its long and short status), the receipt presenter and the
// printer reset. The presenter's paper sensors are named values, shown by the status flags too.
#include "DeviceModel.h"
#include "Handlers.h"
#include "NamedValues.h"
#include "VirtualRegister.h"

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

// The eight status bytes of an idle printer: command complete, buffer empty, the bits that the
// printer always reports set, the drawer and the current line count.
void PutStatusBytes(Call& c)
{
    c.out.setIBMStatusByte1(0x01);
    c.out.setIBMStatusByte2(0x48);
    c.out.setIBMStatusByte3(0x80);
    c.out.setIBMStatusByte4(0x00);
    c.out.setIBMStatusByte5(0x20);
    const Transient& t = c.device.view();
    c.out.setIBMStatusByte6(static_cast<Integer>((t.printedDropped + t.printed.size()) % 256));
    c.out.setIBMStatusByte7(0x20);
    c.out.setIBMStatusByte8(0x00);
}

Integer GetIBMStatus(Call& c)
{
    const vontel::DateAndTime now = vontel::SplitDateTime(vontel::DateFromUnixTime(DeviceNow(c.state)));
    c.out.setDate(now.date);
    c.out.setTime(now.time);
    c.out.setSessionNumber(c.state.sessionNumber);
    c.out.setIBMDocumentNumber(c.state.documentNumber);
    // The register keeps no count per receipt type in this mode.
    c.out.setIBMLastSaleReceiptNumber(0);
    c.out.setIBMLastBuyReceiptNumber(0);
    c.out.setIBMLastReturnSaleReceiptNumber(0);
    c.out.setIBMLastReturnBuyReceiptNumber(0);
    int year = 0, month = 0, mday = 0, hour = 0, minute = 0, second = 0;
    if (c.state.sessionOpen)
        vontel::DateToParts(vontel::DateFromUnixTime(c.state.sessionOpenedAt), year, month, mday, hour, minute, second);
    c.out.setIBMSessionDay(mday);
    c.out.setIBMSessionMonth(month);
    c.out.setIBMSessionYear(year % 100);
    c.out.setIBMSessionHour(hour);
    c.out.setIBMSessionMin(minute);
    c.out.setIBMSessionSec(second);
    c.out.setSumm1(c.state.cashInDrawer);
    PutStatusBytes(c);
    const int mode = EcrMode(c.state);
    Integer flags = 0;
    if (!c.state.serialNumber.empty())
        flags |= 1 << 0;
    if (BoolValue(c.state, "fn.registered"))
        flags |= 1 << 1;
    flags |= 1 << 2; // the storage is activated
    if (c.state.sessionOpen)
        flags |= 1 << 3;
    if (mode == 3)
        flags |= 1 << 4;
    c.out.setIBMFlags(flags);
    return rc::Ok;
}

Integer GetShortIBMStatus(Call& c)
{
    PutStatusBytes(c);
    c.out.setIBMFlags(1); // the print buffer is empty
    return rc::Ok;
}

// 0 hands the receipt out, 1 keeps it in the presenter, 2 hands it out and holds it there.
Integer OutputReceipt(Call& c)
{
    const Integer type = c.in.ReceiptOutputType();
    if (type < 0 || type > 2)
        return rc::BadParameters;
    c.state.values[kPresenterIn] = type == 1;
    c.state.values[kPresenterOut] = type != 1;
    c.changed();
    return rc::Ok;
}

Integer Screen(Call& c, bool open)
{
    c.state.values["presenter.screen"] = open;
    c.changed();
    return rc::Ok;
}

Integer OpenScreen(Call& c) { return Screen(c, true); }
Integer CloseScreen(Call& c) { return Screen(c, false); }

// Nothing waits for printing in the virtual register, so there is nothing to clear.
Integer ResetECR(Call&) { return rc::Ok; }

} // namespace

void RegisterPeripheralHandlers(HandlerTable& table)
{
    using vontel::MethodId;
    table.add(MethodId::GetIBMStatus, GetIBMStatus);
    table.add(MethodId::GetShortIBMStatus, GetShortIBMStatus);
    table.add(MethodId::OutputReceipt, OutputReceipt);
    table.add(MethodId::OpenScreen, OpenScreen);
    table.add(MethodId::CloseScreen, CloseScreen);
    table.add(MethodId::ResetECR, ResetECR, Access::Anyone);
}

} // namespace emu
