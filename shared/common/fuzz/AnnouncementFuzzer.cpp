// The device announcement fuzzed: a datagram accepted holds only what the layout allows (a short
// printable serial number, a strict dotted-decimal address that matches its number, a port in
// 1..65535), and the announcement written back in the layout reads the same.
#include "DeviceAnnouncement.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view datagram(reinterpret_cast<const char*>(data), size);
    const common::AnnouncementParse parsed = common::ParseDeviceAnnouncement(datagram);
    FUZZ_CHECK(common::AnnouncementErrorText(parsed.error) != nullptr);
    if (!parsed)
        return 0;
    const common::DeviceAnnouncement& a = parsed.announcement;
    FUZZ_CHECK(size <= common::kMaxAnnouncementSize);
    FUZZ_CHECK(!a.serial.empty() && a.serial.size() <= common::kMaxAnnouncedSerialSize);
    for (char c : a.serial)
        FUZZ_CHECK(c > ' ' && c <= '~' && c != ';');
    FUZZ_CHECK(common::ParseIPv4(a.address) == a.ipv4);
    FUZZ_CHECK(a.port != 0);
    FUZZ_CHECK(common::IsAnnouncedBySender(a, a.ipv4));
    FUZZ_CHECK(common::IsAnnouncedBySender(a, "::ffff:" + a.address));

    const std::string again = "KKTSN:" + a.serial + "; IP:" + a.address + "; port:" + std::to_string(a.port) + "\r\n";
    const common::AnnouncementParse reparsed = common::ParseDeviceAnnouncement(again);
    FUZZ_CHECK(reparsed);
    FUZZ_CHECK(reparsed.announcement.serial == a.serial);
    FUZZ_CHECK(reparsed.announcement.address == a.address);
    FUZZ_CHECK(reparsed.announcement.ipv4 == a.ipv4);
    FUZZ_CHECK(reparsed.announcement.port == a.port);
    return 0;
}
