/*
 * Resets the registration parameters a new work type fills in, and maps reason and format codes to
 * their display names through bounded lookup tables.
 */
#include "RegParams.h"

#include <array>

namespace pellingo {

void ClearRegParams(TRegParams& params)
{
    params.INN.clear();
    params.RNM.clear();
    params.User.clear();
    params.Cashier.clear();
    params.Address.clear();
    // kNotChosen is 255, so each bit-set field holds all eight bits set until a page stores its
    // choice.
    params.TaxSystem = kNotChosen;
    params.Agent = kNotChosen;
    params.WorkMode = kNotChosen;
    params.WorkModeEx = kNotChosen;
    params.AutomatNumber.clear();
    params.ReasonCode = kNotChosen;
    // Chosen with the reason code: a new route starts without the last route's codes (the Q7 route
    // chooses none, yet a re-registration writes them).
    params.ReasonCodesEx = 0;
    params.FFD = kNotChosen;
    params.TaxOfficeURL.clear();
    params.SenderEmail.clear();
    params.PayPlace.clear();
    params.OFDName.clear();
    params.OFDUrl.clear();
    params.OFDINN.clear();
    params.OFDServer.clear();
    params.OFDPort = 0;
    params.CashierINN.clear();
}

namespace {

template <std::size_t N>
QString NameAt(const std::array<const char*, N>& names, int index)
{
    // An index outside the table, negative included, gives an empty text instead of reading past
    // the array.
    if (index < 0 || static_cast<std::size_t>(index) >= N) return {};
    return QString::fromUtf8(names[static_cast<std::size_t>(index)]);
}

} // namespace

QString ReasonCodeName(int code)
{
    static constexpr std::array<const char*, 4> kNames = {"Замена ФН", "Замена ОФД", "Изменение реквизитов",
                                                          "Изменение настроек ККТ"};
    // Codes start at 1, so code 1 reads index 0; codes 0 and 5 fall outside and give an empty
    // text.
    return NameAt(kNames, code - 1);
}

QString FFDVersionName(int code)
{
    static constexpr std::array<const char*, 5> kNames = {"ФФД 1.0 beta", "ФФД 1.0 new", "ФФД 1.05", "ФФД 1.1",
                                                          "ФФД 1.2"};
    return NameAt(kNames, code);
}

} // namespace pellingo
