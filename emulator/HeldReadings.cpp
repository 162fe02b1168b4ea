/*
 * Tracks one reading number per reading kind in the register's transient readings vector.
 * BeginReading counts the kind's number on and puts it in the answer. OwnReading and NamedReading
 * compare the number a call names with the held one, and EndReading answers with 0.
 */
#include "HeldReadings.h"

#include "Readings.h"
#include "VirtualRegister.h"

#include <cassert>

namespace emu {

namespace {

constexpr char kReplaced[] =
    "Чтение прервано: его заменил в регистраторе запрос другой программы; полученные данные неполны";

vontel::Reading ReadingOf(const Call& c)
{
    const std::optional<vontel::Reading> reading = vontel::ReadingOf(c.in.request().method);
    assert(reading && "a handler of a reading is one of its methods");
    return *reading;
}

std::size_t KindOf(const Call& c) { return static_cast<std::size_t>(ReadingOf(c)); }

vontel::Integer HeldNumber(const Call& c)
{
    const std::vector<std::int32_t>& numbers = c.device.view().readings;
    const std::size_t kind = KindOf(c);
    // Only BeginReading sizes the vector, so a kind never begun reads as 0. No call can own it,
    // because a named 0 means none.
    return kind < numbers.size() ? numbers[kind] : 0;
}

} // namespace

void BeginReading(Call& c)
{
    std::vector<std::int32_t>& numbers = c.device.transient().readings;
    if (numbers.size() < vontel::kReadingKinds)
        numbers.resize(vontel::kReadingKinds);
    std::int32_t& number = numbers[KindOf(c)];
    // CountOn wraps to 1, never 0, so a begun reading never takes the number that means none.
    number = CountOn(number);
    c.out.setReadingNumber(number);
}

bool OwnReading(const Call& c)
{
    const vontel::Integer named = c.in.ReadingNumber();
    return named != 0 && named == HeldNumber(c);
}

vontel::Integer NamedReading(Call& c, bool& own)
{
    own = OwnReading(c);
    if (own || c.in.ReadingNumber() == 0)
        return vontel::rc::Ok;
    c.out.setResultCodeDescription(vontel::FromUtf8(kReplaced));
    EndReading(c);
    return ReadingOf(c) == vontel::Reading::Journal ? kJournalState : vontel::rc::NotInMode;
}

void EndReading(Call& c) { c.out.setReadingNumber(0); }

} // namespace emu
