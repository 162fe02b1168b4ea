/*
 * Reads and writes the plain-text Q7 files, which are lines of "name: value" attributes. Loading
 * reads a size-bounded file and decodes it by its byte-order mark, or else as CP1251. It then
 * splits the text into lines and fills TRegParams, turning the tax code and the yes/no flags into
 * bit fields. Saving builds the report lines, encodes them with common::AnsiTextBytes and writes
 * them with the common file helper. Q7WorkModeEx derives its bits from four signs, so
 * ParseQ7RegParams calls it only after setting them.
 */
#include "Q7File.h"

#include "Q7Defaults.h"

#include <EError.h>
#include <FileUtils.h>
#include <QtText.h>
#include <SafeFileName.h>
#include <SaveFile.h>

#include <QFile>
#include <QStringDecoder>

#include <array>

namespace pellingo {

namespace {

// Being noreturn lets Q7GetAttr end in a call to Fail without a return statement.
[[noreturn]] void Fail(const QString& message) { throw common::EError(message.toStdString()); }

QByteArray ReadFile(const QString& fileName)
{
    // A regular file only, one byte past the bound at most: a pipe or a device is refused unread.
    const QByteArray bytes = QByteArray::fromStdString(
        common::ReadFileData(QFile::encodeName(fileName).toStdString(), static_cast<std::size_t>(kMaxQ7FileSize)));
    // A read that yields more than the bound means the file is larger than allowed.
    if (bytes.size() > kMaxQ7FileSize)
        Fail(fileName + QStringLiteral(": ") + common::GetResQ("Файл больше %1 байт").arg(kMaxQ7FileSize));
    return bytes;
}

void WriteFile(const QString& fileName, const QByteArray& bytes) { common::WriteFileBytes(fileName, bytes); }

QByteArray Text(const QStringList& lines) { return common::AnsiTextBytes(lines); }

QString Stamp(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); }

// Tests one bit: Bit(0b100000, 5) is Q7BoolStr(true).
QString Bit(std::uint32_t value, int bit) { return Q7BoolStr(((value >> bit) & 1u) != 0); }

} // namespace

QString Q7GetAttr(const QStringList& lines, const QString& name)
{
    // The name must be followed directly by a colon and is matched case-insensitively; the first
    // matching line wins.
    const QString prefix = name + QLatin1Char(':');
    for (const QString& line : lines) {
        if (!line.startsWith(prefix, Qt::CaseInsensitive)) continue;
        // The value starts after the first colon, with one leading space removed: "Порт:  21"
        // gives " 21".
        QString value = line.mid(line.indexOf(QLatin1Char(':')) + 1);
        if (value.startsWith(QLatin1Char(' '))) value.remove(0, 1);
        return value;
    }
    // A missing attribute throws, so every attribute that ParseQ7RegParams asks for is required.
    Fail(common::GetResQ("Не найден атрибут файла: ") + name);
}

bool Q7GetBoolAttr(const QStringList& lines, const QString& name)
{
    // Only "1", after trimming, is true; "0", "true" and an empty value are all false.
    return Q7GetAttr(lines, name).trimmed() == QLatin1String("1");
}

int Q7GetIntAttr(const QStringList& lines, const QString& name)
{
    const QString value = Q7GetAttr(lines, name);
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    // The message quotes the raw, untrimmed value.
    if (!ok) Fail(common::GetResQ("Некорректное значение атрибута файла\"") + name + QStringLiteral("\": ") + value);
    return number;
}

std::uint8_t Q7TaxCodeToBits(int code)
{
    // Code 3 becomes 1 << 3 = 8; any code outside 0..5 throws.
    if (code < 0 || code > 5) Fail(common::GetResQ("Некорректная система налогообложения: ") + QString::number(code));
    return static_cast<std::uint8_t>(1u << code);
}

QString Q7TaxBitsToCode(std::uint8_t bits)
{
    // The lowest set bit wins: 0x0A gives "1", and 0 gives an empty text.
    for (int bit = 0; bit <= 5; ++bit)
        if ((bits >> bit) & 1u) return QString::number(bit);
    return {};
}

QStringList Q7Lines(const QByteArray& bytes)
{
    QString text;
    // Without a byte-order mark, no encoding is found and the bytes are read as CP1251.
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decode(*encoding);
        text = decode(bytes);
        // A leading BOM character, if the decoder kept it, would stop the first line's name from
        // matching.
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    } else {
        text = common::Cp1251ToQString(bytes);
    }
    // A lone CR stays inside its line, and a final line break leaves an empty last line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(QLatin1Char('\n'));
}

void ParseQ7RegParams(const QStringList& lines, TRegParams& p)
{
    auto text = [&](const char* name) { return Q7GetAttr(lines, QString::fromUtf8(name)); };
    auto flag = [&](const char* name) { return Q7GetBoolAttr(lines, QString::fromUtf8(name)); };
    // setBit only turns bits on, so Agent and WorkMode are zeroed before the flags are applied.
    auto setBit = [](std::uint8_t& value, int bit, bool on) {
        if (on) value = static_cast<std::uint8_t>(value | (1u << bit));
    };
    p.User = text("наименование пользователя");
    p.Address = text("Адрес");
    p.INN = text("ИНН пользователя");
    p.RNM = text("рег. номер ККТ");
    p.TaxSystem = Q7TaxCodeToBits(Q7GetIntAttr(lines, QStringLiteral("системы налогообложения")));
    p.Agent = 0;
    setBit(p.Agent, 0, flag("Признак банковского агента"));
    setBit(p.Agent, 1, flag("Признак банковского субагента"));
    setBit(p.Agent, 2, flag("признак платежного агента"));
    setBit(p.Agent, 3, flag("Признак платежного субагента"));
    p.WorkMode = 0;
    // These bit positions match the ones Q7RegReportText reads back with Bit.
    setBit(p.WorkMode, 1, flag("автономный режим"));
    setBit(p.WorkMode, 4, flag("признак АС БСО"));
    setBit(p.WorkMode, 0, flag("признак шифрования"));
    setBit(p.WorkMode, 2, flag("автоматический режим"));
    setBit(p.WorkMode, 3, flag("признак услуги"));
    setBit(p.WorkMode, 5, flag("признак расчетов в интернете"));
    p.LotterySign = flag("признак лотереи");
    p.DeliveryTradeSign = flag("признак развозной торговли");
    p.ExciseSign = flag("признак продажи подакцизных товаров");
    p.GameSign = flag("признак проведения игр");
    p.PayTerminalSign = flag("признак платежный терминал");
    p.PrinterInAutomat = flag("признак установки принтера в автомате");
    p.PayPlace = text("место расчетов");
    p.OFDName = text("наименование ОФД");
    p.OFDINN = text("ИНН ОФД");
    p.OFDServer = text("Сервер ОФД");
    p.OFDPort = Q7GetIntAttr(lines, QStringLiteral("Порт"));
    // Must follow the four signs it reads, which are set above.
    p.WorkModeEx = Q7WorkModeEx(p);
}

void LoadQ7RegParams(TRegParams& params, const QString& fileName)
{
    // An exception from a missing attribute leaves params partly filled, up to that attribute.
    ParseQ7RegParams(Q7Lines(ReadFile(fileName)), params);
}

QByteArray Q7KKTParamsText(const TQ7KKTParamsRec& p)
{
    return Text({QStringLiteral("Параметры ФР"), QString(36, QLatin1Char('=')), QStringLiteral("Код завода: ") + p.FactoryCode,
                 QStringLiteral("зав. номер ККТ: ") + p.KKTSerial, QStringLiteral("Модель ККТ: ") + p.KKTModel,
                 QStringLiteral("зав. номер ФН: ") + p.FNSerial, QStringLiteral("Модель ФН: ") + p.FNModel,
                 QStringLiteral("Версия модели: ") + p.KKTModelNumber,
                 QStringLiteral("Номер автомата: ") + p.AutomatNumber, QStringLiteral("Производитель: ЛОРВИК")});
}

QByteArray Q7CloseFNReportText(const TQ7CloseFNRec& p)
{
    return Text({QStringLiteral("Отчёт о закрытии архива"), QString(37, QLatin1Char('=')),
                 QStringLiteral("Тип документа: 3"), QStringLiteral("наименование пользователя: ") + p.UserName,
                 QStringLiteral("адрес: ") + p.Address, QStringLiteral("место расчетов: ") + p.PayPlace,
                 QStringLiteral("ИНН пользователя: ") + p.INN, QStringLiteral("рег. номер ККТ: ") + p.RNM,
                 QStringLiteral("зав. номер ККТ: ") + p.KKTSerial, QStringLiteral("версия ФФД: ") + QString::number(p.FFD),
                 QStringLiteral("номер смены: ") + QString::number(p.SessionNumber), QStringLiteral("кассир: ") + p.Cashier,
                 QStringLiteral("ИНН кассира: ") + p.CashierINN, QStringLiteral("зав. номер ФН: ") + p.FNSerial,
                 QStringLiteral("дата, время: ") + Stamp(p.DateTime),
                 QStringLiteral("порядковый номер ФД: ") + QString::number(p.DocNumber),
                 QStringLiteral("ФП документа: ") + p.FiscalSign});
}

QByteArray Q7RegReportText(const TRegParams& p)
{
    QStringList lines = {
        QStringLiteral("Отчёт о регистрации"),
        QString(36, QLatin1Char('=')),
        QStringLiteral("наименование пользователя: ") + p.User,
        QStringLiteral("адрес: ") + p.Address,
        QStringLiteral("ИНН пользователя: ") + p.INN,
        QStringLiteral("рег. номер ККТ: ") + p.RNM,
        QStringLiteral("зав. номер ККТ: ") + p.KKTSerial,
        QStringLiteral("системы налогообложения: ") + Q7TaxBitsToCode(p.TaxSystem),
        QStringLiteral("признак лотереи: ") + Q7BoolStr(p.LotterySign),
        QStringLiteral("признак проведения игр: ") + Q7BoolStr(p.GameSign),
        QStringLiteral("признак банковского агента: ") + Bit(p.Agent, 0),
        QStringLiteral("признак банковского субагента: ") + Bit(p.Agent, 1),
        QStringLiteral("признак платежного агента: ") + Bit(p.Agent, 2),
        QStringLiteral("признак платежного субагента: ") + Bit(p.Agent, 3),
        QStringLiteral("признак развозной торговли: ") + Q7BoolStr(p.DeliveryTradeSign),
        QStringLiteral("признак платежный терминал: ") + Q7BoolStr(p.PayTerminalSign),
        QStringLiteral("признак продажи подакцизных товаров: ") + Q7BoolStr(p.ExciseSign),
        QStringLiteral("Тип документа: ") + QString::number(p.DocType),
        QStringLiteral("автономный режим: ") + Bit(p.WorkMode, 1),
        QStringLiteral("признак услуги: ") + Bit(p.WorkMode, 3),
        QStringLiteral("признак шифрования: ") + Bit(p.WorkMode, 0),
        QStringLiteral("признак расчетов в интернете: ") + Bit(p.WorkMode, 5),
        QStringLiteral("автоматический режим: ") + Bit(p.WorkMode, 2),
        QStringLiteral("номер автомата: ") + p.AutomatNumber,
        QStringLiteral("ИНН ОФД: ") + p.OFDINN,
    };
    // The reason code is written only for a re-registration, which is a new FN or any registration
    // but the first.
    if (p.NewFN || !p.FirstTime) lines << QStringLiteral("Код причины перерегистрации: ") + QString::number(p.ReasonCode);
    lines << QStringLiteral("признак установки принтера в автомате: ") + Q7BoolStr(p.PrinterInAutomat)
          << QStringLiteral("признак АС БСО: ") + Bit(p.WorkMode, 4) << QStringLiteral("место расчетов: ") + p.PayPlace
          << QStringLiteral("адрес сайта ФНС: ") + QLatin1String(kQ7TaxOfficeSite)
          << QStringLiteral("адрес электронной почты отправителя чека: ") + QLatin1String(kQ7SenderEmail)
          << QStringLiteral("наименование ОФД: ") + p.OFDName << QStringLiteral("версия ККТ: ") + p.VersionKKT
          << QStringLiteral("версия ФФД ККТ: ") + QString::number(p.FFD) << QStringLiteral("версия ФФД: ") + QString::number(p.FFD)
          << QStringLiteral("зав. номер ФН: ") + p.FNSerial << QStringLiteral("дата, время: ") + Stamp(p.DateTime)
          << QStringLiteral("порядковый номер ФД: ") + QString::number(p.DocNumber)
          << QStringLiteral("ФП документа: ") + p.FiscalSign << QStringLiteral("кассир: ") + p.Cashier;
    return Text(lines);
}

void SaveQ7KKTParams(const TQ7KKTParamsRec& params, const QString& fileName) { WriteFile(fileName, Q7KKTParamsText(params)); }
void SaveQ7CloseFNReport(const TQ7CloseFNRec& params, const QString& fileName)
{
    WriteFile(fileName, Q7CloseFNReportText(params));
}
void SaveQ7RegReport(const TRegParams& params, const QString& fileName) { WriteFile(fileName, Q7RegReportText(params)); }

void SaveCp1251Lines(const QStringList& lines, const QString& fileName) { WriteFile(fileName, Text(lines)); }

QString Q7FileName(int docType, const QString& kktSerial, const QString& factoryCode, const QDateTime& dateTime)
{
    // Parts are the date as yyyyMMdd, the document type padded to two digits (3 gives "03"), then
    // the factory code and the serial, each passed through SafeBaseName.
    return QStringLiteral("%1_%2_%3_%4.txt")
        .arg(dateTime.toString(QStringLiteral("yyyyMMdd")))
        .arg(docType, 2, 10, QLatin1Char('0'))
        .arg(common::SafeBaseName(factoryCode), common::SafeBaseName(kktSerial));
}

std::uint8_t Q7WorkModeEx(const TRegParams& p)
{
    std::uint8_t bits = 0;
    // Excise is bit 0, games bit 1, lottery bit 2 and a printer in an automat bit 3; lottery and
    // printer together give 0b1100 = 12.
    if (p.ExciseSign) bits |= 1u << 0;
    if (p.GameSign) bits |= 1u << 1;
    if (p.LotterySign) bits |= 1u << 2;
    if (p.PrinterInAutomat) bits |= 1u << 3;
    return bits;
}

} // namespace pellingo
