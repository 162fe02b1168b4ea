// The 1C packages fuzzed: every package kind reads a text or refuses it with the package error alone;
// what is read stays in the bounds the register takes (tax variants 0-5, payments that add up within
// the currency range, a price times its quantity an amount too); and the fiscal parameters written
// back as a package read as the same values.
#include "DecimalText.h"
#include "FuzzCheck.h"
#include "Money.h"
#include "Packages1C.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace vontel::onec;

namespace {

void CheckPayments(const Payments& p)
{
    vontel::Currency total = 0;
    for (vontel::Currency v : {p.cash, p.electronic, p.prePayment, p.postPayment, p.barter}) {
        FUZZ_CHECK(v >= 0);
        FUZZ_CHECK(!__builtin_add_overflow(total, v, &total));
    }
}

template <class Parse>
void Try(Parse parse)
{
    try {
        parse();
    } catch (const PackageError& e) {
        FUZZ_CHECK(*e.what() != '\0');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    Try([&] { ParseInputParameters(xml); });
    Try([&] {
        const CheckPackage check = ParseCheckPackage(xml);
        FUZZ_CHECK(check.taxVariant >= 0 && check.taxVariant <= 5);
        for (const Position& p : check.positions) {
            if (!p.item)
                continue;
            // A quantity is no amount: only its product with the price is bounded.
            FUZZ_CHECK(std::isfinite(p.item->quantity) && p.item->quantity > 0);
            FUZZ_CHECK(p.item->price >= 0 && p.item->amount >= 0);
            const auto quantity = common::DoubleToFixed(p.item->quantity, common::kQuantityPlaces);
            FUZZ_CHECK(quantity && common::KopecksOfProduct(p.item->price, *quantity, common::kQuantityPlaces));
            FUZZ_CHECK(p.item->tax >= 1 && p.item->tax <= 6);
        }
        CheckPayments(check.payments);
    });
    Try([&] {
        const CorrectionPackage correction = ParseCorrectionPackage(xml);
        FUZZ_CHECK(correction.taxVariant >= 0 && correction.taxVariant <= 5);
        CheckPayments(correction.payments);
    });
    Try([&] { ParseTextDocument(xml); });
    Try([&] {
        const MarkingRequest request = ParseMarkingRequest(xml);
        FUZZ_CHECK(!request.guid.empty() && !request.markingCode.empty());
        FUZZ_CHECK(std::isfinite(request.quantity));
    });
    Try([&] {
        const auto values = ParseFiscalParameters(xml);
        const std::vector<std::pair<std::string, std::string>> list(values.begin(), values.end());
        FUZZ_CHECK(ParseFiscalParameters(ParametersDocument("ParametersFiscal", list)) == values);
    });
    return 0;
}
