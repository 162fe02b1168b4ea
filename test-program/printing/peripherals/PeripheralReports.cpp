/*
 * Builds the text reports of the peripheral pages from values the driver holds after a command.
 * Each report collects lines in a `TMemoLines` with fixed name widths and returns them for the
 * page to show. The bill acceptor register report also issues one read per banknote type and
 * reports through `complete` whether all 24 succeeded. The fiscal memory texts render bytes as two
 * upper-case hex digits and an "h", map activation codes to texts, and turn status bits into
 * letters.
 */
#include "PeripheralReports.h"

#include "DateText.h"
#include "DeviceStatusReports.h"
#include "MemoLines.h"
#include "MoneyText.h"
#include "QtText.h"
#include "untUtil.h"


#include <array>

namespace quorbin {

namespace {

// Marks a text for the catalogue; it is translated where it is shown.
#define tr_noop(text) text

using common::GetResQ;

// Widths of the separator lines and of the name columns for each report.
constexpr int kSeparator = 40;
constexpr int kStatusWidth = 29;
constexpr int kRegisterWidth = 23;
constexpr int kMFPWidth = 24;
// Banknote types 0 to 23 are read, one register read each.
constexpr vontel::Integer kBanknoteTypes = 24;

QString Text(const vontel::Text& text)
{
    return QString::fromStdU16String(text);
}

// Only the low byte is shown, zero-padded and upper-case: 10 gives "0Ah", 0x1A5 gives "A5h".
QString Hex2(vontel::Integer value)
{
    return QString::number(value & 0xFF, 16).rightJustified(2, u'0').toUpper() + u'h';
}

struct StatusText {
    vontel::Integer value;
    const char* text;
};
// A byte not listed here is shown as "Неизвестный статус".
constexpr std::array<StatusText, 5> kActivationStatuses{{
    {0x00, tr_noop("Не была выполнена активизация МФП и не была вызвана команда подготовки активизации МФП")},
    {0xA5, tr_noop("Успешная активизация МФП")},
    {0xAC, tr_noop("Разрешено выполнение активизации")},
    {0xB4, tr_noop("Ожидание кода разрешения активизации")},
    {0xCA, tr_noop("Архив закрыт")},
}};

// Bits 0 and 1 give the same letter.
constexpr std::array<char16_t, 8> kMFPFlagLetters{u't', u't', u'i', u'f', u'w', u'd', u's', u'a'};

} // namespace

QString CAModeToStr(vontel::Integer mode)
{
    if (mode == 0) return GetResQ("не ведется");
    if (mode == 1) return GetResQ("ведется");
    return QString::number(mode);
}

QStringList CashAcceptorStatusReport(const vontel::Vontel& drv)
{
    TMemoLines lines;
    lines.Add(QString());
    lines.AddSeparator(kSeparator);
    lines.Add(u' ' + GetResQ("Запрос состояния купюроприемника:"));
    lines.AddSeparator(kSeparator);
    lines.AddLineWidth(GetResQ("Режим опроса купюроприемника"), CAModeToStr(drv.CashAcceptorPollingMode()), kStatusWidth);
    lines.AddLineWidth(QStringLiteral("Poll1"), QString::number(drv.Poll1()), kStatusWidth);
    lines.AddLineWidth(QStringLiteral("Poll2"), QString::number(drv.Poll2()), kStatusWidth);
    lines.AddMemoLine(GetResQ("Описание:") + u' ' + Text(drv.PollDescription()));
    lines.AddSeparator(kSeparator);
    return lines.Lines();
}

QStringList CashAcceptorRegisterReport(TDriver& drv, bool& complete)
{
    TMemoLines lines;
    lines.Add(QString());
    lines.AddSeparator(kSeparator);
    lines.Add(u' ' + GetResQ("Запрос регистров купюроприемника:"));
    lines.AddSeparator(kSeparator);
    lines.AddLineWidth(GetResQ("Номер набора регистров"), QString::number(drv.RegisterNumber()), kRegisterWidth);
    // `complete` is set false before the loop, so an early return leaves it false.
    complete = false;
    for (vontel::Integer type = 0; type < kBanknoteTypes; ++type) {
        // The type is set before each read, because the read fetches the count of the type
        // currently set.
        drv.setBanknoteType(type);
        // A failed read returns the lines gathered so far, with no closing separator.
        if (drv.ReadBanknoteCount() != 0) return lines.Lines();
        // The type is zero-padded to two digits: type 5 gives "Количество купюр типа 05".
        lines.AddLineWidth(GetResQ("Количество купюр типа %1").arg(type, 2, 10, QLatin1Char('0')),
                           QString::number(drv.BanknoteCount()), kRegisterWidth);
    }
    lines.AddSeparator(kSeparator);
    complete = true;
    return lines.Lines();
}

QString MFPStatusToString(vontel::Integer status)
{
    QString text = Hex2(status) + QStringLiteral(", Flags: ");
    // Bits are tested from 0 up, one letter per set bit: 0x81 gives "81h, Flags: ta", and 0x03
    // gives "tt" because bits 0 and 1 share a letter.
    for (int bit = 0; bit < 8; ++bit)
        if (status & (1 << bit)) text += QChar(kMFPFlagLetters[static_cast<std::size_t>(bit)]);
    return text;
}

QString MFPExStatusToString(vontel::Integer status)
{
    const vontel::Integer byte = status & 0xFF;
    const char* meaning = tr_noop("Неизвестный статус");
    // The last matching entry wins; the values are distinct, so at most one matches.
    for (const StatusText& s : kActivationStatuses)
        if (s.value == byte) meaning = s.text;
    return Hex2(byte) + QStringLiteral(", ") + GetResQ(meaning);
}

QString AnswerCodeLine(vontel::Integer code)
{
    return GetResQ("Код ответа") + QStringLiteral(": ") + Hex2(code);
}

QStringList MFPActivationReport(const vontel::Vontel& drv)
{
    TMemoLines lines;
    // Translates the name and aligns it to the 24-character column, so each row below is just a
    // name and a value.
    auto add = [&lines](const char* name, const QString& value) { lines.AddLineWidth(GetResQ(name), value, kMFPWidth); };
    add("Дата", DateToText(drv.Date()));
    add("Время", TimeToText(drv.Time()));
    // The driver's UTF-16 serial number and INN are converted to UTF-8 for the common formatters,
    // then back to `QString`.
    add("Заводской номер", QString::fromStdString(common::GetSerialNumber(vontel::ToUtf8(drv.SerialNumber()))));
    add("ИНН", QString::fromStdString(common::GetINN(vontel::ToUtf8(drv.INN()))));
    add("Последняя закрытая смена", QString::number(drv.SessionNumber()));
    add("Номер МФП", QString::number(drv.MFPNumber()));
    add("Номер КПК", QString::number(drv.KPKNumber()));
    add("Значение КПК", QString::number(drv.KPKValue()));
    add("Контрольный байт данных активизации", Hex2(drv.ActivizationControlByte()));
    add("Оставшееся кол-во попыток подготовки активизации", QString::number(drv.PrepareActivizationRemainCount()));
    return lines.Lines();
}

QStringList MFPCode3Report(const vontel::Vontel& drv)
{
    return {GetResQ("Состояние МФП") + QStringLiteral(": ") + MFPStatusToString(drv.MFPStatus()),
            GetResQ("Расширенное состояние активизации") + QStringLiteral(": ") +
                MFPExStatusToString(drv.ActivizationStatus())};
}

QStringList WareRegisterReport(const vontel::Vontel& drv)
{
    struct Register {
        const char* text;
        // A pointer to a const getter of the driver, so one loop can read all eight registers.
        vontel::Currency (vontel::Vontel::*value)() const;
    };
    static const std::array<Register, 8> registers{{
        {tr_noop("Регистр продаж по данному товару в чеке"), &vontel::Vontel::RegSaleRec},
        {tr_noop("Регистр покупок по данному товару в чеке"), &vontel::Vontel::RegBuyRec},
        {tr_noop("Регистр возврата продаж по данному товару в чеке"), &vontel::Vontel::RegSaleReturnRec},
        {tr_noop("Регистр возврата покупок по данному товару в чеке"), &vontel::Vontel::RegBuyReturnRec},
        {tr_noop("Регистр продаж по данному товару за смену"), &vontel::Vontel::RegSaleSession},
        {tr_noop("Регистр покупок по данному товару за смену"), &vontel::Vontel::RegBuySession},
        {tr_noop("Регистр возврата продаж по данному товару за смену"), &vontel::Vontel::RegSaleReturnSession},
        {tr_noop("Регистр возврата покупок по данному товару за смену"), &vontel::Vontel::RegBuyReturnSession},
    }};
    QStringList lines{GetResQ("Запрос денежных регистров по коду товара") + QStringLiteral(": ") +
                          QString::number(drv.WareCode()),
                      QString()};
    // Each register's getter is called on `drv` through its member pointer, and its value is shown
    // as money after the name.
    for (const Register& r : registers) lines << GetResQ(r.text) + QStringLiteral(": ") + CurrToStrF((drv.*r.value)());
    return lines;
}

} // namespace quorbin
