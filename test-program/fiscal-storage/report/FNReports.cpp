/*
 * Builds the fiscal-storage report texts. Each ...Of function copies the driver properties that
 * one command leaves into a plain struct. Each ...Report function turns such a struct, or a few
 * values, into lines through TFNLines, so tests can feed the builders without a driver. The caller
 * must run the driver command first and read the snapshot right after it, because the readers take
 * whatever the properties hold at that moment. The builders share the bit blocks and value texts
 * declared with TFNLines, while ListText and KnownDocumentType here choose the list texts and
 * decide which document types get detail lines.
 */
#include "FNReports.h"

#include "DateText.h"
#include "MoneyText.h"
#include "PrinterTypes.h"
#include "QtText.h"
#include "Vontel.h"


namespace quorbin {

namespace {

using common::GetResQ;

// Leaves the literal unchanged; it only marks the Russian texts that are picked as plain char
// pointers before GetResQ sees them, so the chosen pointer is looked up once at the end.
#define tr_noop(text) text

QString Q(const vontel::Text& text)
{
    // Converts the driver's UTF-16 text into the QString the report structs hold.
    return QString::fromStdU16String(text);
}

// The types whose data lines the document report knows.
bool KnownDocumentType(std::int32_t type)
{
    // Exactly the types that the switch in FNDocumentReport gives detail lines; any other type,
    // such as 41 even though it has a type name, ends the report after the type and ticket lines.
    switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 11: case 21: case 31: return true;
    default: return false;
    }
}

QString ListText(std::int32_t value, const char* zero, const char* one)
{
    // 0 picks the first text, 1 the second and anything else the unknown text, while the hex
    // prefix always shows the raw value, so a session state of 7 reads "07h, Неизвестное
    // значение".
    const char* text = value == 0 ? zero : value == 1 ? one : tr_noop("Неизвестное значение");
    return HexAndText(value, GetResQ(text));
}

} // namespace

QString FNDateTimeText(vontel::Date date, vontel::Date time)
{
    // The date property holds the day and the time property a fraction of a day, so adding them
    // gives one moment: 6 May 2026 plus 0.5 prints as 06.05.2026 12:00:00 under Russian formats.
    return DateTimeToText(vontel::Date{date.value + time.value});
}

TFNStatus FNStatusOf(const vontel::Vontel& drv)
{
    // Only reads properties, so the values are whatever FNGetStatus left and that command must run
    // first.
    TFNStatus s;
    s.LifeState = drv.FNLifeState();
    s.CurrentDocument = drv.FNCurrentDocument();
    s.DocumentData = drv.FNDocumentData();
    s.SessionState = drv.FNSessionState();
    s.WarningFlags = drv.FNWarningFlags();
    s.Date = drv.Date();
    s.Time = drv.Time();
    s.SerialNumber = Q(drv.SerialNumber());
    s.DocumentNumber = drv.DocumentNumber();
    return s;
}

QStringList FNStatusReport(const TFNStatus& s)
{
    TFNLines r;
    r.Separator();
    r.Value(GetResQ("Состояние фазы жизни"), HexAndNumber(s.LifeState));
    r.Separator();
    const char* bits[] = {tr_noop("Проведена настройка ФН"), tr_noop("Открыт фискальный режим"),
                          tr_noop("Закрыт фискальный режим"), tr_noop("Закончена передача фискальных данных в ОФД")};
    // Bits 0..3 of the life state, each on a yes/no line indented by two blanks at width 24, where
    // longer names run past the colon column; a life state of 3 gives yes, yes, no, no.
    for (int bit = 0; bit < 4; ++bit) r.YesNoValue(QStringLiteral("  ") + GetResQ(bits[bit]), (s.LifeState >> bit) & 1);
    r.Separator();
    // The text comes from FNStatusDocumentTypeToStr, while the hex prefix still shows the raw
    // code.
    r.Value(GetResQ("Текущий документ"), HexAndText(s.CurrentDocument, FNStatusDocumentTypeToStr(s.CurrentDocument)));
    r.Value(GetResQ("Данные документа"),
            ListText(s.DocumentData, tr_noop("Нет данных документа"), tr_noop("Получены данные документа")));
    r.Value(GetResQ("Состояние смены"), ListText(s.SessionState, tr_noop("Смена закрыта"), tr_noop("Смена открыта")));
    r.Value(GetResQ("Флаги предупреждения"), HexAndNumber(s.WarningFlags));
    r.Value(GetResQ("Дата и время ФН"), FNDateTimeText(s.Date, s.Time));
    r.Value(GetResQ("Номер ФН"), s.SerialNumber);
    // Printed unsigned, so a document number stored as -1 reads 4294967295.
    r.Unsigned(GetResQ("Номер последнего ФД"), s.DocumentNumber);
    return r.Lines();
}

TFNDocument FNDocumentOf(const vontel::Vontel& drv)
{
    TFNDocument d;
    // Every field is read whatever the type; FNDocumentReport later picks only the fields the type
    // uses.
    d.DocumentType = drv.DocumentType();
    d.OFDTicketReceived = drv.OFDTicketReceived();
    d.Date = drv.Date();
    d.Time = drv.Time();
    d.Date2 = drv.Date2();
    d.Time2 = drv.Time2();
    d.DocumentNumber = drv.DocumentNumber();
    d.FiscalSign = drv.FiscalSign();
    d.INN = Q(drv.INN());
    d.INNOFD = Q(drv.INNOFD());
    d.KKTRegistrationNumber = Q(drv.KKTRegistrationNumber());
    d.TaxType = drv.TaxType();
    d.WorkMode = drv.WorkMode();
    d.WorkModeEx = drv.WorkModeEx();
    d.RegistrationReasonCode = drv.RegistrationReasonCode();
    d.RegistrationReasonCodeEx = drv.RegistrationReasonCodeEx();
    d.SessionNumber = drv.SessionNumber();
    d.OperationType = drv.OperationType();
    d.DocumentCount = drv.DocumentCount();
    d.Summ1 = drv.Summ1();
    return d;
}

QStringList FNDocumentReport(const TFNDocument& d)
{
    TFNLines r;
    r.Value(GetResQ("Тип фиск. документа"),
            QString::number(d.DocumentType) + QStringLiteral(", ") + FNFindDocumentTypeToStr(d.DocumentType));
    r.YesNoValue(GetResQ("Получена ли квитанция из ОФД"), d.OFDTicketReceived);
    // Types outside the table stop here with two lines; the type text above still comes from
    // FNFindDocumentTypeToStr.
    if (!KnownDocumentType(d.DocumentType)) return r.Lines();
    r.Value(GetResQ("Дата"), FNDateTimeText(d.Date, d.Time));
    r.Unsigned(GetResQ("Номер ФД"), d.DocumentNumber);
    r.Unsigned(GetResQ("Фискальный признак"), d.FiscalSign);
    switch (d.DocumentType) {
    case 1:
    case 11:
        r.Value(GetResQ("ИНН"), d.INN);
        r.Value(GetResQ("ИНН ОФД"), d.INNOFD);
        r.Value(GetResQ("Рег. номер ККТ"), d.KKTRegistrationNumber);
        AddTaxSystemBlock(r, d.TaxType);
        AddWorkModeBlock(r, d.WorkMode);
        // The short extended block of bits 0..3; the registration-result report prints all seven
        // bits.
        AddWorkModeExBlock(r, d.WorkModeEx, false);
        if (d.DocumentType == 11) {
            // Only type 11 shows the reason, here as the raw number, whereas the
            // registration-result report adds its text through RegistrationReasonText.
            r.Value(GetResQ("Код причины перерегистрации"), d.RegistrationReasonCode);
            // The cast keeps the bit pattern, so a set bit 31 shows in an unsigned number instead
            // of a negative one.
            AddReasonCodeExBlock(r, static_cast<std::uint32_t>(d.RegistrationReasonCodeEx));
        }
        break;
    case 2:
    case 5: r.Value(GetResQ("Номер смены"), d.SessionNumber); break;
    case 3:
    case 4:
    case 31:
        r.Value(GetResQ("Тип операции"), d.OperationType);
        // CurrToStrF follows the current locale; the tests expect 1234500 to show as "123,45"
        // under Russian formats.
        r.Value(GetResQ("Сумма операции"), CurrToStrF(d.Summ1));
        break;
    case 6:
        r.Value(GetResQ("ИНН"), d.INN);
        r.Value(GetResQ("Рег. номер ККТ"), d.KKTRegistrationNumber);
        break;
    case 21:
        r.Value(GetResQ("Кол-во неподтвержд. документов"), d.DocumentCount);
        // Date2 and Time2 hold the moment of the first unconfirmed document, apart from the
        // document's own Date and Time.
        r.Value(GetResQ("Дата 1-го неподтвержд. документа"), FNDateTimeText(d.Date2, d.Time2));
        break;
    default: break;
    }
    return r.Lines();
}

TFNRegistrationResult FNRegistrationResultOf(const vontel::Vontel& drv)
{
    TFNRegistrationResult r;
    // Reads the properties the result report prints, after FNGetFiscalizationResult or its
    // by-number form.
    r.INN = Q(drv.INN());
    r.INNOFD = Q(drv.INNOFD());
    r.KKTRegistrationNumber = Q(drv.KKTRegistrationNumber());
    r.TaxType = drv.TaxType();
    r.WorkMode = drv.WorkMode();
    r.WorkModeEx = drv.WorkModeEx();
    r.Date = drv.Date();
    r.Time = drv.Time();
    r.RegistrationReasonCode = drv.RegistrationReasonCode();
    r.RegistrationReasonCodeEx = drv.RegistrationReasonCodeEx();
    r.DocumentNumber = drv.DocumentNumber();
    r.FiscalSign = drv.FiscalSign();
    return r;
}

QStringList FNRegistrationResultReport(const QString& heading, const TFNRegistrationResult& x)
{
    TFNLines r;
    // The heading is the caller's text, so one builder serves both result requests; Heading adds
    // the separator under it.
    r.Heading(heading);
    r.Value(GetResQ("ИНН"), x.INN);
    r.Value(GetResQ("ИНН ОФД"), x.INNOFD);
    r.Value(GetResQ("Рег. номер ККТ"), x.KKTRegistrationNumber);
    AddTaxSystemBlock(r, x.TaxType);
    AddWorkModeBlock(r, x.WorkMode);
    // The full extended block, bits 0..6.
    AddWorkModeExBlock(r, x.WorkModeEx, true);
    // Date and time go on separate lines here, unlike the combined text the other reports use.
    r.Value(GetResQ("Дата"), DateToText(x.Date));
    r.Value(GetResQ("Время"), TimeToText(x.Time));
    // Code 2 reads "2, Замена ОФД", and codes missing from the table read "Неизвестный код".
    r.Value(GetResQ("Код причины перерегистрации"), RegistrationReasonText(x.RegistrationReasonCode));
    AddReasonCodeExBlock(r, static_cast<std::uint32_t>(x.RegistrationReasonCodeEx));
    r.Unsigned(GetResQ("Номер ФД"), x.DocumentNumber);
    r.Unsigned(GetResQ("Фискальный признак"), x.FiscalSign);
    return r.Lines();
}

QStringList FNDocumentSignLines(std::int32_t documentNumber, std::int32_t fiscalSign)
{
    TFNLines r;
    // Shared by the close-fiscal-mode result and the head of FNCalculationReport.
    r.Unsigned(GetResQ("Номер ФД"), documentNumber);
    r.Unsigned(GetResQ("Фискальный признак"), fiscalSign);
    return r.Lines();
}

QStringList FNFreeResourceReport(std::int32_t fiveYear, std::int32_t thirtyDay, std::int32_t markingPercentage)
{
    TFNLines r;
    // Both resources show as unsigned 32-bit numbers followed by their unit.
    r.Value(GetResQ("Ресурс данных 5 летнего хранения"),
            QString::number(static_cast<quint32>(fiveYear)) + u' ' + GetResQ("документов"));
    r.Value(GetResQ("Ресурс данных 30 дневного хранения"),
            QString::number(static_cast<quint32>(thirtyDay)) + u' ' + GetResQ("Кб"));
    // A negative percentage leaves the marking line out and gives two lines, while 0 still prints
    // "0 %".
    if (markingPercentage >= 0)
        r.Value(GetResQ("Процент заполнения оласти хранения увед. о реализации маркир. товара"),
                QString::number(markingPercentage) + QStringLiteral(" %"));
    return r.Lines();
}

QStringList FNExpirationReport(vontel::Date date, std::int32_t freeRegistration, std::int32_t registrationNumber)
{
    TFNLines r;
    // A zero time, so the time part shows midnight.
    r.Value(GetResQ("Срок действия ФН"), FNDateTimeText(date, vontel::Date{0}));
    // The counts use the signed Value overload, unlike the unsigned document numbers.
    r.Value(GetResQ("Кол-во оставшихся отчетов о перерегистрации"), freeRegistration);
    r.Value(GetResQ("Выполнено отчетов о перерегистрации"), registrationNumber);
    return r.Lines();
}

QStringList FNVersionReport(const QString& version, std::int32_t softType)
{
    TFNLines r;
    r.Value(GetResQ("Версия ПО ФН"), version);
    // 0 is the debug version and 1 the serial one; any other value is unknown, and each keeps its
    // hex prefix.
    r.Value(GetResQ("Тип ПО ФН"), ListText(softType, tr_noop("Отладочная версия"), tr_noop("Серийная версия")));
    return r.Lines();
}

QStringList FNSessionParamsReport(std::int32_t sessionNumber, std::int32_t sessionState, std::int32_t receiptNumber)
{
    TFNLines r;
    r.Value(GetResQ("Номер смены"), sessionNumber);
    // The session state prints as a bare number here, without the list text the status report
    // gives it.
    r.Value(GetResQ("Состояние смены"), sessionState);
    r.Value(GetResQ("Номер чека"), receiptNumber);
    return r.Lines();
}

QStringList FNCalculationReport(std::int32_t documentNumber, std::int32_t fiscalSign, std::int32_t documentCount,
                                vontel::Date date, vontel::Date time)
{
    // The sign lines come first, followed by the count and date of the first unconfirmed document.
    QStringList lines = FNDocumentSignLines(documentNumber, fiscalSign);
    TFNLines r;
    // Printed unsigned, so a count of -1 shows as 4294967295.
    r.Unsigned(GetResQ("Кол-во неподтвержденных документов"), documentCount);
    r.Value(GetResQ("Дата первого неподтвержденного документа"), FNDateTimeText(date, time));
    return lines + r.Lines();
}

} // namespace quorbin
