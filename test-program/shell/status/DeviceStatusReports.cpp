/*
 * Turns the properties a driver object holds after a status, metrics or version call into text
 * lines for a page memo, and never calls the device itself. The headed reports build a
 * TStatusLines, open with its Header, add named, yes/no and separator lines in report order and
 * return Lines(). The single-line helpers use a bare TMemoLines and take its first line.
 * TStatusCaps chooses which blocks are written. FN removes every line guarded by !caps.FN,
 * RedaRura adds the ASPD block, SKNO appends the bit list, and LastPrintResult adds one line to
 * the short report.
 */
#include "DeviceStatusReports.h"

#include "DateText.h"
#include "MemoLines.h"
#include "QtText.h"
#include "Vontel.h"
#include "untUtil.h"

#include <QLocale>

namespace quorbin {

namespace {

using common::GetResQ;

// Name column width for Line, AddDeviceFlags and SerialNumberLine. The test's serial line pads the
// 15-character "Заводской номер" with 11 spaces to reach 26 before ": ".
constexpr int kLineWidth = 26;
constexpr int kBoolWidth = 33;
constexpr int kSeparator = 40;

// Driver text is UTF-16, and fromStdU16String turns it into a QString.
QString Q(const vontel::Text& text)
{
    return QString::fromStdU16String(text);
}

// Plain decimal with no grouping and no locale, unlike the two voltages in ShortStatusReport.
QString Num(qint64 value)
{
    return QString::number(value);
}

// The report's own line kinds: named lines width 26, Boolean lines width 33, separators of 40.
class TStatusLines : public TMemoLines {
public:
    void Line(const QString& name, const QString& value) { AddLineWidth(name, value, kLineWidth); }
    void Bool(const QString& name, bool value) { AddBoolWidth(name, value, kBoolWidth); }
    void Sep() { AddSeparator(kSeparator); }
    // An empty line, a separator, the title, a separator.
    void Header(const QString& title)
    {
        Add(QString());
        Sep();
        // The title is indented by one space. The test expects "\n
        // ----------------------------------------\n Запрос состояния:" at the start of the long
        // report.
        Add(u' ' + title);
        Sep();
    }
};

// Upper-case hexadecimal of at least digits digits.
QString Hex(vontel::Integer value, int digits)
{
    // The cast prints negative values as their 32-bit two's-complement form, and digits is only a
    // minimum width. Hex(18, 4) gives "0012", Hex(0x12345, 4) gives "12345" and Hex(-1, 2) gives
    // "FFFFFFFF".
    return QStringLiteral("%1").arg(static_cast<quint32>(value), digits, 16, QChar(u'0')).toUpper();
}

QString ModeText(vontel::Integer mode, const vontel::Text& description)
{
    // Mode number, a comma, then the driver's description. Mode 4 with "Закрытая смена" gives "4,
    // Закрытая смена".
    return QStringLiteral("%1, %2").arg(mode).arg(Q(description));
}

// Shared tail of the long and short reports: a separator, the flag word, another separator, then
// one yes/no line per sensor or flag. With caps.FN set, the two ЭКЛЗ lines are skipped.
void AddDeviceFlags(TStatusLines& r, const vontel::Vontel& drv, const TStatusCaps& caps)
{
    r.Sep();
    // ECRFlags 18 prints as "0012h, 18". This line passes kLineWidth itself instead of going
    // through Line.
    r.AddLineWidth(GetResQ("Флаги") + QStringLiteral("KKT"),
                   Hex(drv.ECRFlags(), 4) + QStringLiteral("h, ") + Num(drv.ECRFlags()),
                   kLineWidth);
    r.Sep();
    r.Bool(GetResQ("Увеличенная точность количества"), drv.QuantityPointPosition());
    r.Bool(GetResQ("Бумага на выходе из накопителя"), drv.PresenterOut());
    r.Bool(GetResQ("Бумага на входе в накопитель"), drv.PresenterIn());
    if (!caps.FN) r.Bool(GetResQ("ЭКЛЗ почти заполнена"), drv.IsEKLZOverflow());
    r.Bool(GetResQ("Денежный ящик открыт"), drv.IsDrawerOpen());
    r.Bool(GetResQ("Крышка корпуса поднята"), drv.LidPositionSensor());
    r.Bool(GetResQ("Рычаг термоголовки чека опущен"), drv.ReceiptRibbonLever());
    r.Bool(GetResQ("Рычаг термоголовки журнала опущен"), drv.JournalRibbonLever());
    r.Bool(GetResQ("Оптический датчик чека"), drv.ReceiptRibbonOpticalSensor());
    r.Bool(GetResQ("Оптический датчик журнала"), drv.JournalRibbonOpticalSensor());
    if (!caps.FN) r.Bool(GetResQ("ЭКЛЗ есть"), drv.EKLZIsPresent());
    r.Bool(GetResQ("2 знака после запятой в цене"), drv.PointPosition());
    r.Bool(GetResQ("Нижний датчик ПД"), drv.SlipDocumentIsPresent());
    r.Bool(GetResQ("Верхний датчик ПД"), drv.SlipDocumentIsMoving());
    r.Bool(GetResQ("Рулон чековой ленты"), drv.ReceiptRibbonIsPresent());
    r.Bool(GetResQ("Рулон контрольной ленты"), drv.JournalRibbonIsPresent());
}

// Returns its argument unchanged, so kSKNOBits holds the source texts. GetResQ is applied to them
// only when SKNOBitLines builds each line.
constexpr const char* tr_noop(const char* text)
{
    return text;
}

// The index is the bit number in the SKNO status word, so the order must follow the bits.
// SKNOBitLines reads exactly 12 entries.
constexpr const char* kSKNOBits[] = {
    tr_noop("Занят"),
    tr_noop("СКЗИ"),
    tr_noop("Соединение с сервером"),
    tr_noop("Запрет обслуживания по окончанию сертификата СКЗИ"),
    tr_noop("Запрет обслуживания по не переданным суточным (сменным) отчетам (Z-отчетам)"),
    tr_noop("Запрет обслуживания по переполнению памяти СКНО"),
    tr_noop("Идентификация прошла успешно"),
    tr_noop("Смена открыта"),
    tr_noop("Не завершена процедура по переданному документу"),
    tr_noop("Наличие в памяти СКНО не переданных документов"),
    tr_noop("Превышен максимальный размер электронного кассового документа"),
    tr_noop("СКНО исправно"),
};

void AddSKNOStatus(TStatusLines& r, vontel::Integer status)
{
    // The heading carries the word as four hex digits: status 0x0801 gives "0801h". The twelve bit
    // lines follow it, and for that status bits 0 and 11 read yes.
    r.Add(GetResQ("Статус СКНО:") + u' ' + Hex(status, 4) + u'h');
    // SKNOBitLines is declared in the header, so it can be called here although it is defined
    // further down.
    for (const QString& line : SKNOBitLines(status))
        r.Add(line);
}

} // namespace

QStringList SKNOBitLines(vontel::Integer status)
{
    QStringList lines;
    // The bound 12 matches the array length. Bit i is (status >> i) & 1, so bits 12 and up never
    // appear in the list.
    for (int bit = 0; bit < 12; ++bit)
        lines << GetResQ(kSKNOBits[bit]) + QStringLiteral(": ") + BoolToYesNoQ((status >> bit) & 1);
    return lines;
}

QStringList LongStatusReport(const vontel::Vontel& drv, const TStatusCaps& caps)
{
    // The order of the calls below is the report layout: mode, software versions, counters, date,
    // serial number, flags, then the fiscal-memory, RedaRura and SKNO blocks as caps allow.
    TStatusLines r;
    r.Header(GetResQ("Запрос состояния:"));
    r.Add(u' ' + GetResQ("Режим:") + u' ');
    // Indented two spaces here, against one space in ShortStatusReport. The test looks for "  4,
    // Закрытая смена".
    r.Add(QStringLiteral("  ") + ModeText(drv.ECRMode(), drv.ECRModeDescription()));
    r.Sep();
    r.Line(GetResQ("Версия ПО"), Q(drv.ECRSoftVersion()));
    r.Line(GetResQ("Сборка ПО"), Num(drv.ECRBuild()));
    r.Line(GetResQ("Дата ПО"), DateToText(drv.ECRSoftDate()));
    if (!caps.FN) {
        r.Sep();
        r.Line(GetResQ("Версия ПО ФП"), Q(drv.FMSoftVersion()));
        r.Line(GetResQ("Сборка ПО ФП"), Num(drv.FMBuild()));
        r.Line(GetResQ("Дата ПО ФП"), DateToText(drv.FMSoftDate()));
    }
    r.Sep();
    r.Line(GetResQ("Подрежим"), ModeText(drv.ECRAdvancedMode(), drv.ECRAdvancedModeDescription()));
    r.Line(GetResQ("Статус режима"), Num(drv.ECRModeStatus()));
    r.Line(GetResQ("Номер ККМ в зале"), Num(drv.LogicalNumber()));
    r.Line(GetResQ("Номер документа"), Num(drv.OpenDocumentNumber()));
    r.Line(GetResQ("Номер порта"), Num(drv.PortNumber()));
    if (!caps.FN) {
        r.Line(GetResQ("Количество фискализаций"), Num(drv.RegistrationNumber()));
        r.Line(GetResQ("Осталось фискализаций"), Num(drv.FreeRegistration()));
    }
    r.Line(GetResQ("Последняя закрытая смена"), Num(drv.SessionNumber()));
    if (!caps.FN) r.Line(GetResQ("Свободных записей в ФП"), Num(drv.FreeRecordInFM()));
    r.Line(GetResQ("Дата"), DateToText(drv.Date()));
    r.Line(GetResQ("Время"), TimeToText(drv.Time()));
    // The serial number and the INN go through the common helpers on their UTF-8 form, so the line
    // shows what those helpers return, not the raw property.
    r.Line(GetResQ("Заводской номер"), QString::fromStdString(common::GetSerialNumber(vontel::ToUtf8(drv.SerialNumber()))));
    r.Line(GetResQ("ИНН"), QString::fromStdString(common::GetINN(vontel::ToUtf8(drv.INN()))));
    AddDeviceFlags(r, drv, caps);
    if (!caps.FN) {
        r.Sep();
        r.Line(GetResQ("Флаги ФП"), Hex(drv.FMFlags(), 2) + QStringLiteral("h, ") + Num(drv.FMFlags()));
        r.Sep();
        r.Bool(GetResQ("24 часа в ФП кончились"), drv.IsFM24HoursOver());
        r.Bool(GetResQ("Смена в ФП открыта"), drv.IsFMSessionOpen());
        r.Bool(GetResQ("Последняя запись в ФП повреждена"), drv.IsLastFMRecordCorrupted());
        // The label asks whether the battery is well charged, so the value shown is the negation
        // of IsBatteryLow.
        r.Bool(GetResQ("Батарея ФП заряжена более 80 %"), !drv.IsBatteryLow());
        r.Bool(GetResQ("Переполнение ФП"), drv.FMOverflow());
        r.Bool(GetResQ("ФП2 есть"), drv.FM2IsPresent());
        r.Bool(GetResQ("ФП1 есть"), drv.FM1IsPresent());
    }
    if (caps.RedaRura) {
        r.Sep();
        r.Bool(GetResQ("Режим АСПД"), drv.IsASPDMode());
        r.Bool(GetResQ("Блокировка ККТ по неверному паролю НИ"), drv.IsBlockedByWrongTaxPassword());
        if (!caps.FN) {
            r.Bool(GetResQ("Повреждены 3 или более записей"), drv.IsCorruptedFMRecords());
            r.Bool(GetResQ("Повреждена запись фискализации"), drv.IsCorruptedFiscalizationInfo());
            // Only type 0 gets the first label. Every other value is shown as the second.
            r.Line(GetResQ("Тип последней записи ФП"),
                   drv.LastFMRecordType() == 0 ? GetResQ("Фиск./активиз. ЭКЛЗ") : GetResQ("Сменный итог"));
        }
    }
    // This separator is written whether or not the SKNO block follows, so a report without SKNO
    // ends on it.
    r.Sep();
    if (caps.SKNO) AddSKNOStatus(r, drv.SKNOStatus());
    return r.Lines();
}

QStringList ShortStatusReport(const vontel::Vontel& drv, const TStatusCaps& caps)
{
    TStatusLines r;
    r.Header(GetResQ("Краткий запрос состояния:"));
    r.Add(u' ' + GetResQ("Режим:") + u' ');
    // One leading space here, against two in the long report.
    r.Add(u' ' + ModeText(drv.ECRMode(), drv.ECRModeDescription()));
    r.Sep();
    r.Line(GetResQ("Подрежим"), ModeText(drv.ECRAdvancedMode(), drv.ECRAdvancedModeDescription()));
    r.Line(GetResQ("Статус режима"), Num(drv.ECRModeStatus()));
    r.Line(GetResQ("Количество операций в чеке"), Num(drv.QuantityOfOperations()));
    // user-locale: the status report on the page, read by the user
    r.Line(GetResQ("Напряжение батареи, В"), QLocale().toString(drv.BatteryVoltage(), 'f', 2));
    // user-locale: as above
    r.Line(GetResQ("Напряжение источника, В"), QLocale().toString(drv.PowerSourceVoltage(), 'f', 2));
    // Only with the capability set. The test expects " Результат последней печати: 0" when the
    // property is unset.
    if (caps.LastPrintResult) r.Line(GetResQ("Результат последней печати"), Num(drv.LastPrintResult()));
    AddDeviceFlags(r, drv, caps);
    r.Sep();
    return r.Lines();
}

QStringList DeviceMetricsReport(const vontel::Vontel& drv)
{
    TStatusLines r;
    r.Header(GetResQ("Параметры принтера:"));
    // Labels are padded to 20 characters and never cut. "Модель устройства" has 17 characters, so
    // three spaces come before ": 16", as the test checks.
    auto add = [&r](const QString& label, const QString& value) { r.Add(u' ' + label.leftJustified(20) + QStringLiteral(": ") + value); };
    add(GetResQ("Кодовая страница"), Num(drv.UCodePage()) + QStringLiteral(", ") + Q(drv.UCodePageText()));
    add(GetResQ("Описание устройства"), Q(drv.UDescription()));
    add(GetResQ("Версия протокола"), Num(drv.UMajorProtocolVersion()));
    add(GetResQ("Подверсия протокола"), Num(drv.UMinorProtocolVersion()));
    add(GetResQ("Тип устройства"), Num(drv.UMajorType()));
    add(GetResQ("Подтип устройства"), Num(drv.UMinorType()));
    add(GetResQ("Модель устройства"), Num(drv.UModel()));
    return r.Lines();
}

QStringList ModelParamsHeader()
{
    TStatusLines r;
    r.Header(GetResQ("Параметры Модели:"));
    return r.Lines();
}

QString ModelParamLine(vontel::Integer number, const vontel::Text& description, const vontel::Value& value)
{
    // A Boolean value becomes the yes/no text, and any other alternative goes through
    // vontel::ToText.
    const QString text = std::holds_alternative<vontel::Boolean>(value) ? BoolToYesNoQ(std::get<vontel::Boolean>(value))
                                                                        : Q(vontel::ToText(value));
    TMemoLines r;
    // The number is right-aligned in four places, so parameter 1 reads "   1. Датчик", and the
    // whole label is then padded to width 44 before the value.
    r.AddLineWidth(QStringLiteral("%1. %2").arg(number, 4).arg(Q(description)), text, 44);
    return r.Lines().front();
}

QStringList ErrorListHeader()
{
    TStatusLines r;
    r.Header(GetResQ("Описания ошибок"));
    return r.Lines();
}

QString ErrorLine(int code, const vontel::Text& description)
{
    // Two hex digits from the same Hex helper: code 12 gives " 0C: …" and 192 gives " C0: …", as
    // the virtual-register test lists.
    return u' ' + Hex(code, 2) + QStringLiteral(": ") + Q(description);
}

QStringList DriverVersionReport(const vontel::Vontel& drv)
{
    TStatusLines r;
    r.Header(GetResQ("Версия драйвера:"));
    // These lines use width 14, not kLineWidth.
    r.AddLineWidth(GetResQ("Версия"), Num(drv.DriverMajorVersion()), 14);
    r.AddLineWidth(GetResQ("Подверсия"), Num(drv.DriverMinorVersion()), 14);
    r.AddLineWidth(GetResQ("Релиз"), Num(drv.DriverRelease()), 14);
    r.AddLineWidth(GetResQ("Сборка"), Num(drv.DriverBuild()), 14);
    r.AddLineWidth(GetResQ("Полная версия"), Q(drv.DriverVersion()), 14);
    return r.Lines();
}

QString SerialNumberLine(const vontel::Text& serialNumber)
{
    TMemoLines r;
    r.AddLineWidth(GetResQ("Заводской номер"), QString::fromStdString(common::GetSerialNumber(vontel::ToUtf8(serialNumber))),
                   kLineWidth);
    return r.Lines().front();
}

QStringList PresenterReport(const vontel::Vontel& drv)
{
    // No padding here: the label, one space and the yes/no text, as in "Бумага на входе в
    // накопитель [да]".
    return {GetResQ("Бумага на входе в накопитель") + u' ' + BoolToYesNoQ(drv.PresenterIn()),
            GetResQ("Бумага на выходе из накопителя") + u' ' + BoolToYesNoQ(drv.PresenterOut())};
}

} // namespace quorbin
