/*
 * Fills combo boxes with the fixed port and interface lists, clearing each box first so a repeated
 * fill never doubles the items.
 */
#include "PortItems.h"

#include "QtText.h"

#include <QComboBox>

namespace quorbin {

namespace {
// Returns its text unchanged, so the table keeps the key texts that GetResQ looks up when the box
// is filled.
constexpr const char* tr_noop(const char* text)
{
    return text;
}
} // namespace

void FillComPorts(QComboBox* combo)
{
    combo->clear();
    for (int number = 1; number <= 256; ++number) combo->addItem(QStringLiteral("COM%1").arg(number));
}

void FillInterfaces(QComboBox* combo)
{
    struct Interface {
        const char* name;
        int code;
    };
    static constexpr Interface kInterfaces[] = {
        {tr_noop("RS-232"), 0}, {tr_noop("Bluetooth"), 1}, {tr_noop("USB"), 2}, {tr_noop("WiFi"), 3}, {tr_noop("TCP socket"), 128},
    };
    combo->clear();
    // The code rides as item data, so a caller reads it rather than the row; TCP socket is 128,
    // not 4.
    for (const Interface& i : kInterfaces) combo->addItem(common::GetResQ(i.name), i.code);
}

} // namespace quorbin
