/*
 * Builds the text sections of the full-status report only from properties the driver already
 * holds; nothing here calls the device. Each section is collected in a TDumpLines memo, which lays
 * out name and value lines with width 24, boolean lines with width 33, and separators of 52
 * dashes. TFullStatusCaps chooses which lines appear: FN leaves out the fiscal-memory and
 * journal-unit lines, and ExtendedFM adds the extended flags and the ASPD line.
 */
#include "FullStatusReport.h"

#include "DateText.h"
#include "DeviceStatusReports.h"
#include "MemoLines.h"
#include "QtText.h"
#include "RegisterLines.h"
#include "Vontel.h"
#include "untUtil.h"

#include <QLocale>

namespace quorbin {

namespace {

using common::GetResQ;

constexpr int kLineWidth = 24;
constexpr int kBoolWidth = 33;
constexpr int kSeparator = 52;
constexpr int kRegisterNameWidth = 44;

QString Q(const vontel::Text& text)
{
    return QString::fromStdU16String(text);
}

QString Num(qint64 value)
{
    return QString::number(value);
}

// At least digits upper-case hexadecimal digits, "h, ", the decimal value.
QString HexAndDecimal(vontel::Integer value, int digits)
{
    // The hex part is cast to quint32 and padded with zeros to digits: HexAndDecimal(0x1A2, 4)
    // gives "01A2h, 418".
    return QStringLiteral("%1h, %2").arg(QStringLiteral("%1").arg(static_cast<quint32>(value), digits, 16, QChar(u'0')).toUpper()).arg(value);
}

QString ModeText(vontel::Integer mode, const vontel::Text& description)
{
    // Joins the number and its description: mode 4 gives "4, " followed by the description.
    return QStringLiteral("%1, %2").arg(mode).arg(Q(description));
}

// Fixes the report's widths so that every section lines up the same way.
class TDumpLines : public TMemoLines {
public:
    void Line(const QString& name, const QString& value) { AddLineWidth(name, value, kLineWidth); }
    void Bool(const QString& name, bool value) { AddBoolWidth(name, value, kBoolWidth); }
    void Sep() { AddSeparator(kSeparator); }
    // An empty line, a separator, the heading (with its own blank), a separator.
    void Heading(const QString& heading)
    {
        Add(QString());
        Sep();
        Add(heading);
        Sep();
    }
    // Writes the " Режим: " label line, then the mode number with its description, then a
    // separator.
    void Mode(const vontel::Vontel& drv)
    {
        Add(GetResQ(" Режим: "));
        AddMemoLine(ModeText(drv.ECRMode(), drv.ECRModeDescription()));
        Sep();
    }
};

// Used by both the full and the short section. It prints the flag word as four hex digits and in
// decimal, then one line per flag; the two journal-unit lines appear only without FN.
void AddDeviceFlags(TDumpLines& r, const vontel::Vontel& drv, const TFullStatusCaps& caps)
{
    r.Sep();
    r.Line(GetResQ("Флаги"), HexAndDecimal(drv.ECRFlags(), 4));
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

} // namespace

QString DumpSeparator()
{
    // A leading space and then 52 dashes, 53 characters in all.
    return u' ' + QString(kSeparator, u'-');
}

QStringList FullStatusHead()
{
    TDumpLines r;
    r.Heading(GetResQ(" Полное состояние"));
    return r.Lines();
}

QStringList FullStatusSection(const vontel::Vontel& drv, const TFullStatusCaps& caps)
{
    TDumpLines r;
    r.Heading(GetResQ(" Запрос состояния:"));
    r.Mode(drv);
    r.Line(GetResQ("Версия ПО"), Q(drv.ECRSoftVersion()));
    r.Line(GetResQ("Сборка ПО"), Num(drv.ECRBuild()));
    r.Line(GetResQ("Дата ПО"), DateToText(drv.ECRSoftDate()));
    // With a fiscal storage, the fiscal-memory software lines are left out.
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
    if (!caps.FN)
        r.Line(GetResQ("Заводской номер"), QString::fromStdString(common::GetSerialNumber(vontel::ToUtf8(drv.SerialNumber()))));
    r.Line(GetResQ("ИНН"), QString::fromStdString(common::GetINN(vontel::ToUtf8(drv.INN()))));
    AddDeviceFlags(r, drv, caps);
    r.Sep();
    if (!caps.FN) {
        r.Line(GetResQ("Флаги ФП"), HexAndDecimal(drv.FMFlags(), 2));
        // The extended fiscal-memory flags appear only when model parameter 28 allowed them and no
        // fiscal storage is present.
        if (caps.ExtendedFM) r.Line(GetResQ("Доп. Флаги ФП"), HexAndDecimal(drv.FMFlagsEx(), 2));
    }
    r.Sep();
    if (!caps.FN) {
        r.Bool(GetResQ("24 часа в ФП кончились"), drv.IsFM24HoursOver());
        r.Bool(GetResQ("Смена в ФП открыта"), drv.IsFMSessionOpen());
        r.Bool(GetResQ("Последняя запись в ФП повреждена"), drv.IsLastFMRecordCorrupted());
        r.Bool(GetResQ("Батарея ФП заряжена более 80 %"), drv.IsBatteryLow());
        r.Bool(GetResQ("Переполнение ФП"), drv.FMOverflow());
        r.Bool(GetResQ("ФП2 есть"), drv.FM2IsPresent());
        r.Bool(GetResQ("ФП1 есть"), drv.FM1IsPresent());
    }
    // The ASPD line depends only on ExtendedFM. The two corrupted-record lines need ExtendedFM and
    // also no FN.
    if (caps.ExtendedFM) {
        r.Bool(GetResQ("Режим АСПД"), drv.IsASPDMode());
        if (!caps.FN) {
            r.Bool(GetResQ("Повреждены 3 или более записей"), drv.IsCorruptedFMRecords());
            r.Bool(GetResQ("Повреждена запись фискализации"), drv.IsCorruptedFiscalizationInfo());
        }
    }
    r.Sep();
    return r.Lines();
}

QStringList ShortStatusSection(const vontel::Vontel& drv, const TFullStatusCaps& caps)
{
    TDumpLines r;
    r.Heading(GetResQ(" Краткий запрос состояния:"));
    r.Mode(drv);
    r.Line(GetResQ("Подрежим"), ModeText(drv.ECRAdvancedMode(), drv.ECRAdvancedModeDescription()));
    r.Line(GetResQ("Статус режима"), Num(drv.ECRModeStatus()));
    r.Line(GetResQ("Количество операций в чеке"), Num(drv.QuantityOfOperations()));
    // user-locale: the dump shows reals in the user's format (the saved file is the lines shown)
    r.Line(GetResQ("Напряжение батареи, В"), QLocale().toString(drv.BatteryVoltage()));
    // user-locale: as above
    r.Line(GetResQ("Напряжение источника, В"), QLocale().toString(drv.PowerSourceVoltage()));
    // Only without FN does the short section show the fiscal-memory and journal-unit error codes.
    if (!caps.FN) {
        r.Line(GetResQ("Ошибка ФП"), Num(drv.FMResultCode()));
        r.Line(GetResQ("Ошибка ЭКЛЗ"), Num(drv.EKLZResultCode()));
    }
    AddDeviceFlags(r, drv, caps);
    r.Sep();
    return r.Lines();
}

QStringList PrinterParamsSection(const vontel::Vontel& drv)
{
    TDumpLines r;
    r.Heading(GetResQ(" Параметры принтера:"));
    // These lines use plain Add; each label already carries its own padding up to the colon.
    r.Add(GetResQ(" Кодовая страница    : ") + Num(drv.UCodePage()));
    r.Add(GetResQ(" Описание устройства : ") + Q(drv.UDescription()));
    r.Add(GetResQ(" Версия протокола    : ") + Num(drv.UMajorProtocolVersion()));
    r.Add(GetResQ(" Подверсия протокола : ") + Num(drv.UMinorProtocolVersion()));
    r.Add(GetResQ(" Тип устройства      : ") + Num(drv.UMajorType()));
    r.Add(GetResQ(" Подтип устройства   : ") + Num(drv.UMinorType()));
    r.Add(GetResQ(" Модель устройства   : ") + Num(drv.UModel()));
    return r.Lines();
}

QStringList TablesHead()
{
    TDumpLines r;
    r.Heading(GetResQ(" ТАБЛИЦЫ:"));
    return r.Lines();
}

QStringList TableHead(std::int32_t number, const QString& name, std::int32_t rows, std::int32_t fields)
{
    TDumpLines r;
    r.Add(QString());
    r.Sep();
    // FormatArgs fills the placeholders in order: number, name, rows, fields.
    r.Add(FormatArgs(GetResQ(" ТАБЛИЦА %d. %s. Рядов:%d Полей:%d"), {Num(number), name, Num(rows), Num(fields)}));
    r.Add(GetResQ(" Ряд.Поле. Наименование:Значение"));
    r.Sep();
    return r.Lines();
}

QString TableFieldLine(int row, int field, const QString& name, const QString& value)
{
    // Row and field are padded to two digits: (3, 7, "Имя", "5") gives " 03.07. Имя:5".
    return QStringLiteral(" %1.%2. %3:%4").arg(row, 2, 10, QChar(u'0')).arg(field, 2, 10, QChar(u'0')).arg(name, value);
}

QStringList CashRegistersHead()
{
    // The cash head comes from RegisterListHead, while the operation head is built here with
    // Heading.
    return RegisterListHead(GetResQ(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"));
}

QStringList OperationRegistersHead()
{
    TDumpLines r;
    r.Heading(GetResQ(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"));
    return r.Lines();
}

QString DumpRegisterLine(int number, const QString& name, const QString& value)
{
    // Register names are laid out 44 wide.
    return RegisterValueLine(number, name, value, kRegisterNameWidth);
}

} // namespace quorbin
