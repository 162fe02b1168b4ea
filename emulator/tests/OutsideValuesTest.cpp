// Every value a request may carry, and the counters a state file may hold at their bounds, reach the
// virtual register without undefined behaviour: each method is called with each input at the
// edges of its kind and of the others (a date of 7.27e197 for a price, a NaN, the largest integers),
// on a fresh register, one with its counters at their maxima, and one a first round left in whatever
// mode it reached. The sanitizer build stops at the first overflowing cast or counter.
#include "DeviceState.h"
#include "ResultCodes.h"
#include "VirtualRegister.h"
#include "Wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace emu {
namespace {

using vontel::Kind;
using vontel::Value;

constexpr std::uint32_t kAdministrator = 30;

// One set of inputs: a value for each kind of input (nullopt: the input's own kind's edge).
struct Edge {
    const char* name;
    Value integer, currency, boolean, real, date, text;
};

const Edge kEdges[] = {
    {"highest", std::numeric_limits<vontel::Integer>::max(), std::numeric_limits<vontel::Currency>::max(), true,
     7.27e197, vontel::Date{7.27e197}, vontel::Text(u"99999999999999999999")},
    {"lowest", std::numeric_limits<vontel::Integer>::min(), std::numeric_limits<vontel::Currency>::min(), false,
     -std::numeric_limits<double>::infinity(), vontel::Date{-7.27e197}, vontel::Text(u"-99999999999999999999")},
    {"not a number", vontel::Integer{-1}, vontel::Currency{-1}, true, std::nan(""), vontel::Date{std::nan("")},
     vontel::Text(u"nan")},
    // Every input a huge date, whatever its kind: the price of Storno as one request sent it.
    {"date for all", vontel::Date{7.27e197}, vontel::Date{7.27e197}, vontel::Date{7.27e197}, vontel::Date{7.27e197},
     vontel::Date{7.27e197}, vontel::Date{7.27e197}},
    {"infinity for all", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
     std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
     vontel::Date{std::numeric_limits<double>::infinity()}, std::numeric_limits<double>::infinity()},
    // Ordinary values between the edges, so later calls find receipts and sessions open.
    {"ordinary", vontel::Integer{1}, vontel::Currency{10000}, true, 1.0, vontel::Date{45000.5}, vontel::Text(u"1")},
};

const Value& ValueFor(const Edge& edge, Kind kind)
{
    switch (kind) {
    case Kind::Integer: return edge.integer;
    case Kind::Currency: return edge.currency;
    case Kind::Boolean: return edge.boolean;
    case Kind::Double: return edge.real;
    case Kind::Date: return edge.date;
    default: return edge.text;
    }
}

// Which inputs of a method take the edge: all, or every other one with an ordinary value between,
// so a method that checks one input (a type, a mode) before it uses another meets the edge too.
enum class Spread { All, Odd, Even };

// Each method with each set of edges; the answer must still encode.
void CallEveryMethod(VirtualRegister& reg)
{
    vontel::Request request;
    vontel::Answer answer;
    std::string bytes;
    request.password = kAdministrator;
    const Edge& ordinary = kEdges[std::size(kEdges) - 1];
    for (Spread spread : {Spread::All, Spread::Odd, Spread::Even}) {
        for (const Edge& edge : kEdges) {
            for (std::size_t m = 0; m < vontel::kMethodCount; ++m) {
                request.method = static_cast<vontel::MethodId>(m);
                request.fields.clear();
                std::size_t k = 0;
                for (vontel::PropertyId input : vontel::Info(request.method).inputs) {
                    const bool atEdge = spread == Spread::All || (k++ % 2 == 1) == (spread == Spread::Odd);
                    request.fields.push_back({input, ValueFor(atEdge ? edge : ordinary, vontel::Info(input).kind)});
                }
                answer = {};
                reg.Execute(request, answer);
                bytes.clear();
                EXPECT_NO_THROW(vontel::EncodeAnswer(answer, bytes)) << vontel::Name(request.method) << ", " << edge.name;
            }
        }
    }
}

TEST(OutsideValues, EveryMethodTakesTheEdgesOfEveryKind)
{
    VirtualRegister fresh("");
    CallEveryMethod(fresh);
    // What the first round left open (a receipt, a session, a slip document) meets the edges too.
    CallEveryMethod(fresh);
}

// The counters and clock a state file may hold, at the ends of what it may hold, and the named
// values that count something at the ends of an integer.
TEST(OutsideValues, CountersAtTheirBoundsStopThere)
{
    for (const bool highest : {true, false}) {
        SCOPED_TRACE(highest ? "highest" : "lowest");
        VirtualRegister full("");
        full.Update([highest](DeviceState& s) {
            s.documentNumber = highest ? kMaxDocumentNumber : 0;
            s.sessionNumber = highest ? kMaxSessionNumber : 0;
            s.cashInDrawer = highest ? kMaxCashInDrawer : -kMaxCashInDrawer;
            // The bounds a state file is read with (DeviceState.cpp).
            s.clockOffset = (highest ? 1 : -1) * std::int64_t{200} * 366 * 86400;
            s.sessionOpen = true;
            s.sessionOpenedAt = highest ? 253402300799 : -59011459200;
            const vontel::Integer edge = highest ? std::numeric_limits<vontel::Integer>::max()
                                                 : std::numeric_limits<vontel::Integer>::min();
            for (const char* name : {"reportbuffer.count", "km.noticeLast", "fm.registrations", "fm.reg.1.session",
                                     "graphics.faultLine", "graphics.faultCount", "ofd.unsent", "fn.regCount",
                                     "ld.count", "ld.0.number"})
                s.values[name] = edge;
            s.values["fn.notice.x"] = vontel::Text(u"not a number");
            s.values["fn.notice.4294967295"] = vontel::Text(u"past the numbers");
        });
        CallEveryMethod(full);
        if (highest) {
            EXPECT_EQ(full.Snapshot().documentNumber, kMaxDocumentNumber);
            EXPECT_EQ(full.Snapshot().sessionNumber, kMaxSessionNumber);
        }
    }
}

// A stored clock offset or session start past what a register can have set is refused as damaged,
// as any other value out of its range.
TEST(OutsideValues, AStoredClockPastTheCalendarIsRefused)
{
    struct Case {
        const char* name;
        std::int64_t clockOffset;
        std::int64_t sessionOpenedAt;
        bool loads;
    } cases[] = {
        {"two centuries ahead", std::int64_t{200} * 366 * 86400, 0, true},
        {"past two centuries", std::int64_t{200} * 366 * 86400 + 1, 0, false},
        {"an offset at the integers' end", std::numeric_limits<std::int64_t>::max(), 0, false},
        {"an offset at the integers' start", std::numeric_limits<std::int64_t>::min(), 0, false},
        {"a session opened on 31.12.9999", 0, 253402300799, true},
        {"a session opened after 9999", 0, 253402300800, false},
        {"a session opened before 0100", 0, -59011459201, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceState state;
        state.clockOffset = c.clockOffset;
        state.sessionOpenedAt = c.sessionOpenedAt;
        DeviceState loaded;
        bool loads = true;
        StateRows(state, [&](std::string_view key, std::string_view value) {
            const std::string text(value);
            loads = TakeStateRow(key, &text, loaded) && loads;
        });
        EXPECT_EQ(loads, c.loads);
    }
}

} // namespace
} // namespace emu
