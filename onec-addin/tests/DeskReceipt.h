#pragma once
// The receipts of a 1C cash desk in the tests: the package its host passes to ProcessCheck, and
// what the register's document of it holds. pindrel_host_child prints them; the tests read the
// documents back.
#include <cstdint>
#include <string>
#include <vector>

namespace pindrel::test {

struct DeskItem {
    std::string name;
    std::int64_t kopecks = 0;
    friend bool operator==(const DeskItem&, const DeskItem&) = default;
};

// A receipt as its fiscal document tells it; amounts in kopecks.
struct DeskReceipt {
    std::string cashier; // tag 1021, empty when none was sent
    std::vector<DeskItem> items;
    std::int64_t total = 0;
    std::int64_t cash = 0;       // taken into the drawer (handed over less the change)
    std::int64_t electronic = 0;
    friend bool operator==(const DeskReceipt&, const DeskReceipt&) = default;
};

// Receipt n of desk ("A", "B"...): its own cashier and two items of its own, paid in cash with
// change, in cash exactly or electronically, by turns.
DeskReceipt MakeDeskReceipt(const std::string& desk, int n);
// The CheckPackage of the receipt; the cash handed over is cash rounded up to whole tens.
std::u16string DeskPackage(const DeskReceipt& receipt, int n);

} // namespace pindrel::test
