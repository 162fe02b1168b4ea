/*
 * Builds the registration report as lines of a TSlip. It adds the head block, the registration
 * numbers and names, the reason codes and the OFD data. Then it adds the tax systems, work modes
 * and agent signs, each expanded from its bit set into one bracketed line per set bit. The slip
 * factories and CharsPerLine choose the width and label layout the report is laid out in.
 */
#include "RegReport.h"

#include <BinUtils.h>
#include <LocaleDateText.h>
#include <QtText.h>
#include <ReasonCodesEx.h>

#include <array>

namespace pellingo {

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Each set bit of value below names.size() adds its line, in bit order.
template <std::size_t N>
void AddBitLines(TSlip& slip, std::uint64_t value, const std::array<const char*, N>& names)
{
    // Bits at N or above add nothing, e.g. bits 6 and 7 of TaxSystem, whose table has six names.
    for (std::size_t bit = 0; bit < N; ++bit)
        if (common::TestBit(value, static_cast<int>(bit))) slip.AddStr(U(names[bit]));
}

// The index is the bit number of TaxSystem: bit 0 is general, bit 5 is patent.
constexpr std::array<const char*, 6> kTaxSystems = {" [ОСН]",  " [УСН доход]", " [УСН доход минус расход]",
                                                    " [ЕНВД]", " [ЕСХН]",      " [ПСН]"};
constexpr std::array<const char*, 7> kWorkModesEx = {
    " [Продажа подакцизного товара]",      " [Проведение азартных игр]",  " [Проведение лотереи]",
    " [Установка принтера в автомате]",    " [Торговля маркированными товарами]",
    " [Ломбардная деятельность]",          " [Страховая деятельность]"};
constexpr std::array<const char*, 7> kAgents = {" [Банк. плат. агент]", " [Банк. плат. субагент]", " [Плат. агент]",
                                                " [Плат. субагент]",    " [Поверенный]",            " [Комиссионер]",
                                                " [Агент]"};

void AddWorkModes(TSlip& slip, const TRegParams& p)
{
    slip.AddStr(U("Режим работы"));
    if (common::TestBit(p.WorkMode, 0)) slip.AddStr(U(" [Шифрование]"));
    if (common::TestBit(p.WorkMode, 1)) slip.AddStr(U(" [Автономный режим]"));
    // The automat number is printed only with automatic mode, right under its line.
    if (common::TestBit(p.WorkMode, 2)) {
        slip.AddStr(U(" [Автоматический режим]"));
        slip.AddPair(U(" Номер автомата"), p.AutomatNumber);
    }
    if (common::TestBit(p.WorkMode, 3)) slip.AddStr(U(" [Примен. в сф. услуг]"));
    if (common::TestBit(p.WorkMode, 4)) slip.AddStr(U(" [Режим БСО]"));
    if (common::TestBit(p.WorkMode, 5)) slip.AddStr(U(" Примен. в Интернет"));
    AddBitLines(slip, p.WorkModeEx, kWorkModesEx);
}

} // namespace

QList<TReasonCodeEx> ReasonCodesEx()
{
    QList<TReasonCodeEx> list;
    // Each table entry keeps its bit and gets its text through GetResQ.
    for (const common::TReasonCodeExText& r : common::ReasonCodesExTable()) list.append({r.bit, common::GetResQ(r.text)});
    return list;
}

void PrintReasonCodesEx(TSlip& slip, std::uint32_t codes)
{
    slip.AddStr(U("Расширенные коды причин изменения сведений о ККТ:"));
    // Walks the whole table in its order and prints each set bit as two blanks, the bit number and
    // the untranslated text in brackets.
    for (const common::TReasonCodeExText& r : common::ReasonCodesExTable())
        if (common::TestBit(codes, r.bit))
            slip.AddStr(QStringLiteral("  ") + QString::number(r.bit) + QStringLiteral(" [") + U(r.text) + QLatin1Char(']'));
}

void PrintRegReport(TSlip& slip, const TRegParams& p, bool full)
{
    // The preview passes false, so it starts at the registration number.
    if (full) {
        slip.AddStr(U("ОТЧЕТ О РЕГИСТРАЦИИ"), true);
        slip.AddPair(U("Дата, Время:"), common::LocaleDateTimeText(p.DateTime));
        slip.AddPair(U("Номер ФД:"), QString::number(p.DocNumber));
        slip.AddPair(U("ФПД:"), p.FiscalSign);
    }
    slip.AddPair(U("РНМ ККТ:"), p.RNM);
    slip.AddPair(U("ЗН ККТ:"), p.KKTSerial);
    slip.AddPair(U("ЗН ФН:"), p.FNSerial);
    slip.AddPair(U("Пользователь:"), p.User);
    slip.AddPair(U("ИНН пользователя:"), p.INN);
    slip.AddPair(U("Кассир:"), p.Cashier);
    // The cashier's INN line is left out when none was entered.
    if (!p.CashierINN.isEmpty()) slip.AddPair(U("ИНН кассира:"), p.CashierINN);
    slip.AddPair(U("Адрес расчета:"), p.Address);
    slip.AddPair(U("Место расчета:"), p.PayPlace);
    slip.AddPair(U("E-mail отправит.:"), p.SenderEmail);
    slip.AddPair(U("Сайт налог. органа:"), p.TaxOfficeURL);
    slip.AddPair(U("Версия ФФД:"), FFDVersionName(p.FFD));
    // The reason line is printed only for a re-registration that keeps the fiscal storage.
    if (!p.FirstTime && !p.NewFN) slip.AddPair(U("Причина перерегистр.:"), ReasonCodeName(p.ReasonCode));
    // Extended reason codes are printed only for a re-registration with an FFD code above 2, i.e.
    // format 1.1 or 1.2.
    if (!p.FirstTime && p.FFD > 2) PrintReasonCodesEx(slip, p.ReasonCodesEx);
    slip.AddPair(U("Имя ОФД:"), p.OFDName);
    slip.AddPair(U("ИНН ОФД:"), p.OFDINN);
    if (!p.OFDUrl.isEmpty()) slip.AddPair(U("Сайт ОФД:"), p.OFDUrl);
    slip.AddStr(U("Системы налогообложения"));
    AddBitLines(slip, p.TaxSystem, kTaxSystems);
    AddWorkModes(slip, p);
    slip.AddStr(U("Признак агента"));
    // An empty agent set prints one "Нет" line rather than a bare heading.
    if (p.Agent == 0)
        slip.AddStr(U(" Нет"));
    else
        AddBitLines(slip, p.Agent, kAgents);
}

TSlip MakeReportSlip(int charsPerLine)
{
    TSlip slip(charsPerLine);
    slip.SetRightAligned(true);
    return slip;
}

TSlip MakePreviewSlip()
{
    TSlip slip(80);
    slip.SetWidth2(24);
    return slip;
}

int CharsPerLine(int printWidth, int charWidth)
{
    // E.g. print width 384 and character width 12 give 32. Width 5 with 12 gives 0 and falls back
    // to 40. A zero character width is checked first so that it is never divided by.
    constexpr int kDefault = 40;
    if (charWidth == 0) return kDefault;
    const int chars = printWidth / charWidth;
    return chars >= 1 ? chars : kDefault;
}

} // namespace pellingo
