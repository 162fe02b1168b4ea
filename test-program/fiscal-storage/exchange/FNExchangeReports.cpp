/*
 * Turns driver results into report lines and converts bytes between hex text and QByteArray.
 * ReadFiscalDocumentTLV drives the record-by-record read and hands each record to a callback. The
 * other report functions only format values already read from the driver, through TFNLines or a
 * plain QStringList.
 */
#include "FNExchangeReports.h"

#include "BinUtils.h"
#include "EError.h"
#include "FNReports.h"
#include "MoneyText.h"
#include "Page.h"
#include "QtText.h"
#include "TDriver.h"


namespace quorbin {

using common::GetResQ;

QByteArray HexTextToBytes(const QString& text)
{
    const std::string bytes = common::HexToStr(text.toLatin1().toStdString());
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString BytesToHexText(const QByteArray& bytes)
{
    return QString::fromStdString(common::StrToHex(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

void ReadFiscalDocumentTLV(TDriver& drv, std::int32_t documentNumber, const std::function<void(const QByteArray&)>& onRecord)
{
    constexpr vontel::Integer kEnd = 8;
    drv.setDocumentNumber(documentNumber);
    // Each pass asks the storage for one more record. Result 8 returns before TPage::Check sees
    // it, and an empty record also ends the read.
    for (int reads = 0; reads < kMaxTLVReads; ++reads) {
        const vontel::Integer result = drv.FNReadFiscalDocumentTLV();
        if (result == kEnd) return;
        TPage::Check(result);
        const std::string record = vontel::TextToBytes(drv.TLVData());
        if (record.empty()) return;
        // Records already given to onRecord stay delivered if a later read throws.
        onRecord(QByteArray(record.data(), static_cast<qsizetype>(record.size())));
    }
    // Reached only after kMaxTLVReads reads with neither end mark; the message spells out the
    // count 65536 itself.
    throw common::EError(common::GetRes("Документ не закончился за 65536 чтений TLV"));
}

QStringList InfoExchangeReport(const TInfoExchange& e)
{
    static const char* const kBits[6] = {
        "Транспортное соединение установлено", "Есть сообщение для передачи в ОФД",
        "Ожидание ответного сообщения от ОФД", "Есть команда от ОФД",
        "Изменились настройки соединения с ОФД", "Ожидание ответа на команду от ОФД"};
    TFNLines r;
    r.Separator();
    // Status is shown as upper-case hex with an h suffix, so 43 gives "2Bh"; the cast to quint32
    // keeps a negative value as its 32-bit pattern.
    r.Value(GetResQ("Статус инф. обмена"), QString::number(static_cast<quint32>(e.Status), 16).toUpper() + u'h');
    r.Separator();
    // Bit n of Status answers kBits[n] for bits 0 to 5; higher bits appear only in the hex value
    // above.
    for (int bit = 0; bit < 6; ++bit) r.YesNo(GetResQ(kBits[bit]), (e.Status >> bit) & 1);
    r.Separator();
    r.YesNo(GetResQ("Состояние чтения сообщения"), e.MessageState == 1);
    r.Value(GetResQ("Количество сообщений для ОФД"), e.MessageCount);
    r.Value(GetResQ("Номер документа для ОФД первого в очереди"), e.DocumentNumber);
    r.Value(GetResQ("Дата и время документа для ОФД первого в очереди"), FNDateTimeText(e.Date, e.Time));
    return r.Lines();
}

QStringList OFDTicketReport(vontel::Date date, vontel::Date time, const QByteArray& sign, std::int32_t documentNumber)
{
    TFNLines r;
    r.Separator();
    r.AddMemoLine(GetResQ("Квитанция"));
    r.Separator();
    r.Value(GetResQ("Дата и время"), FNDateTimeText(date, time));
    r.Value(GetResQ("Фискальный признак ОФД"), BytesToHexText(sign));
    r.Value(GetResQ("Номер ФД"), documentNumber);
    return r.Lines();
}

QStringList UnconfirmedCountReport(std::int32_t count)
{
    TFNLines r;
    r.Value(GetResQ("Кол-во неподтвержденных документов"), count);
    return r.Lines();
}

namespace {
const char* const kTypeNames[4] = {"Приход", "Возврат прихода", "Расход", "Возврат расхода"};
const char* const kTypeGenitive[4] = {"прихода", "возврата прихода", "расхода", "возврата расхода"};
} // namespace

QStringList NonClearableReport(const std::array<vontel::Currency, 4>& sums)
{
    QStringList lines;
    // One line per kTypeNames entry, in the same order as sums.
    for (int i = 0; i < 4; ++i) lines << GetResQ(kTypeNames[i]) + QStringLiteral(": ") + CurrToStrF(sums[static_cast<std::size_t>(i)]);
    return lines;
}

QStringList NonClearableExReport(std::int32_t checkType, const std::array<vontel::Currency, 16>& sums)
{
    // Types 1 to 4 pick the genitive name; any other value leaves the header without a type.
    const QString type = checkType >= 1 && checkType <= 4 ? GetResQ(kTypeGenitive[checkType - 1]) : QString();
    QStringList lines{GetResQ("Необн. суммы") + u' ' + type + u':'};
    vontel::Currency total = 0;
    for (int i = 0; i < 16; ++i) {
        // Summ1 to Summ9 get a trailing blank so their colons line up with Summ10 to Summ16.
        const QString name = i < 9 ? QStringLiteral("Summ%1 ").arg(i + 1) : QStringLiteral("Summ%1").arg(i + 1);
        lines << name + QStringLiteral(": ") + CurrToStrF(sums[static_cast<std::size_t>(i)]);
        total += sums[static_cast<std::size_t>(i)];
    }
    lines << QString(25, u'-');
    lines << QStringLiteral("Total : ") + CurrToStrF(total);
    return lines;
}

std::array<vontel::Currency, 16> SixteenSums(const TDriver& drv)
{
    // Index i holds Summ(i+1), matching the names NonClearableExReport gives.
    return {drv.Summ1(),  drv.Summ2(),  drv.Summ3(),  drv.Summ4(),  drv.Summ5(),  drv.Summ6(),  drv.Summ7(),  drv.Summ8(),
            drv.Summ9(),  drv.Summ10(), drv.Summ11(), drv.Summ12(), drv.Summ13(), drv.Summ14(), drv.Summ15(), drv.Summ16()};
}

} // namespace quorbin
