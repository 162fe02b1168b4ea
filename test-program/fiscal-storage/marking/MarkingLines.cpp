/*
 * Turns marking-code statuses and check results into the text lines shown on the marking pages,
 * and converts code text between the memo form and the driver form. Each report picks its texts
 * from small code tables through TextOfCode. Texts marked with tr_noop are passed through GetResQ,
 * so their translation is looked up where they are shown. CheckLines shortens its report when the
 * local or server result is -1.
 */
#include "MarkingLines.h"

#include "BinUtils.h"
#include "DateText.h"
#include "QtText.h"

#include <QRegularExpression>

#include <cstdlib>

namespace quorbin {

using common::GetResQ;

namespace {

// Marks a text for the catalogue; it is translated where it is shown.
constexpr const char* tr_noop(const char* text) { return text; }

// A code's text from a table; other (translated, or empty) for a code the table lacks.
struct TCodeText {
    int code;
    const char* text;
};

// The search is linear and the first match wins. An empty other gives an empty string, so an
// unknown code then leaves only the number before the comma.
template <std::size_t N>
QString TextOfCode(const TCodeText (&table)[N], int code, const char* other = tr_noop("неизвестное значение"))
{
    for (const TCodeText& item : table) {
        if (item.code == code) return GetResQ(item.text);
    }
    return *other ? GetResQ(other) : QString();
}

QString Num(int value) { return QString::number(value); }

// Indents by two spaces and wraps the translated text in double quotes.
QString Quoted(const char* text) { return QStringLiteral("  \"") + GetResQ(text) + u'"'; }

// For example, 3 and a text give "3, text".
QString ValueAndText(int value, const QString& text) { return Num(value) + QStringLiteral(", ") + text; }

} // namespace

const std::vector<TMarkingTypeItem>& MarkingTypeItems()
{
    // Built once on first use. The number in each label matches the code beside it, and the third
    // string describes the data that code expects.
    static const std::vector<TMarkingTypeItem> items = {
        {tr_noop("Нераспознанный код (0)"), 0, tr_noop("Массив информации шк товара. Длина до 30 байт")},
        {tr_noop("Код EAN-8, UPC-E (17672)"), 17672, tr_noop("Код товара в кодировке EAN-8 в формате ASCII. 8 цифр")},
        {tr_noop("Код EAN-13, UPC-A (17677)"), 17677, tr_noop("Код товара в кодировке EAN-13 в формате ASCII. 13 цифр")},
        {tr_noop("Код ITF-14 (18702)"), 18702, tr_noop("Код товара в кодировке ITF-14 в формате ASCII. 14 цифр")},
        {tr_noop("Код GS1 Data Matrix (17485)"), kMarkingTypeGS1, tr_noop("Серийный номер (и GTIN)")},
        {tr_noop("Код мехового изделия (21062)"), 21062, tr_noop("Код мехового изделия. 20 символов (СС-ЦЦЦЦЦЦ-СССССССССС)")},
        {tr_noop("Код EGAIS 2.0 PDF14 (50452)"), 50452, tr_noop("Код EGAIS 2.0 в кодировке ASCII. 23 символа (с 9 по 31 из 68)")},
        {tr_noop("Код EGAIS 3.0 Data Matrix (50462)"), 50462, tr_noop("Код EGAIS 3.0 в кодировке ASCII. Первые 14 символов из 150")},
    };
    return items;
}

QString GroupSeparatorsToMarkers(const QString& text)
{
    QString result = text;
    // The input is const, so a copy is taken; replace changes it in place and returns it.
    return result.replace(QChar(kGroupSeparator), QStringLiteral("<0x1D>"));
}

QString MarkersToGroupSeparators(const QString& text)
{
    QString result = text;
    // The match ignores case, so "<0x1d>" also becomes the byte; "A<0x1D>B" turns back into A, the
    // byte and B.
    return result.replace(QStringLiteral("<0x1D>"), QString(QChar(kGroupSeparator)), Qt::CaseInsensitive);
}

QString CodeOfMemo(const QString& memoText)
{
    QString code = memoText;
    // CRLF pairs are removed first so no CR is left behind; a lone CR stays.
    code.remove(QStringLiteral("\r\n"));
    // A memo gives its line breaks as LF alone.
    return code.remove(u'\n');
}

QString RecognisedTypeText(int markingType, int markingTypeEx)
{
    static const TCodeText types[] = {
        {0, tr_noop("Нераспознанный код")},
        {kMarkingTypeGS1, tr_noop("Код GS1 Data Matrix")},
        {17672, tr_noop("Код EAN-8, UPC-E")},
        {17677, tr_noop("Код EAN-13, UPC-A")},
        {18702, tr_noop("Код ITF-14")},
        {21062, tr_noop("Код мехового изделия")},
        {50452, tr_noop("Код EGAIS 2.0 PDF14")},
        {50462, tr_noop("Код EGAIS 3.0 Data Matrix")},
    };
    static const TCodeText kinds[] = {{0, tr_noop("КМ-88")}, {1, tr_noop("Симметричный")}, {2, tr_noop("Табачный")}, {3, tr_noop("КМ-44")}};
    QString text = TextOfCode(types, markingType, tr_noop("Неизвестный тип"));
    // Only a GS1 code gets a kind: 3 gives "Код GS1 Data Matrix: КМ-44". An unknown kind leaves
    // the text ending in ": ".
    if (markingType == kMarkingTypeGS1) text += QStringLiteral(": ") + TextOfCode(kinds, markingTypeEx, "");
    return text;
}

QStringList CheckingStatusLines(int status)
{
    static const char* const lines[5][2] = {
        {tr_noop("код маркировки проверен"), tr_noop("код маркировки не был проверен ФН и (или) ОИСМ")},
        {tr_noop("результат проверки КП КМ положительный"),
         tr_noop("результат проверки КП КМ отрицательный или код маркировки не был проверен")},
        {tr_noop("проверка статуса ОИСМ выполнена"), tr_noop("сведения о статусе товара от ОИСМ не получены")},
        {tr_noop("от ОИСМ получены сведения, что планируемый статус товара корректен"),
         tr_noop("от ОИСМ получены сведения, что планируемый статус товара некорректен или сведения о статусе товара от ОИСМ не получены")},
        {tr_noop("результат проверки КП КМ сформирован ККТ, работающей в автономном режиме"),
         tr_noop("результат проверки КП КМ и статуса товара сформирован ККТ, работающей в режиме передачи данных")},
    };
    QStringList result;
    for (int bit = 0; bit < 5; ++bit) result << Quoted(lines[bit][(status >> bit & 1) != 0 ? 0 : 1]);
    return result;
}

QStringList SavedResultLines(int status)
{
    // The heading with the raw status comes first, then the five bit lines.
    return QStringList{GetResQ("Сохраненный результат проверки КМ: ") + Num(status)} + CheckingStatusLines(status);
}

QStringList CheckLines(const TMarkingCheck& c, bool afterCheck)
{
    QStringList lines;
    // A localResult of -1 gives no lines at all.
    if (c.localResult == -1) return lines;
    lines << GetResQ("Статус локальной проверки    : ") + Num(c.localResult);
    // Bit 0 says whether the storage could check the code. Bit 1 reports a positive result, and a
    // negative line appears only when bit 0 is set and bit 1 is clear; with both clear there is no
    // second line.
    lines << Quoted((c.localResult & 1) != 0
                        ? tr_noop("код маркировки проверен фискальным накопителем с использованием ключа проверки КП")
                        : tr_noop("код маркировки не может быть проверен фискальным накопителем с использованием ключа проверки КП"));
    if ((c.localResult & 2) != 0)
        lines << Quoted(tr_noop("результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП положительный"));
    else if ((c.localResult & 1) != 0)
        lines << Quoted(tr_noop("результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП отрицательный"));

    static const TCodeText localErrors[] = {
        {0, tr_noop("КМ проверен в ФН")},
        {1, tr_noop("КМ данного типа не подлежит проверке в ФН")},
        {2, tr_noop("ФН не содержит ключ проверки кода проверки этого КМ")},
        {3, tr_noop("Проверка невозможна, так как отсутствуют теги 91 и / или 92 или их формат неверный")},
        {4, tr_noop("Внутренняя ошибка в ФН при проверке этого КМ")},
    };
    lines << GetResQ("Результат локальной проверки : ") + ValueAndText(c.localError, TextOfCode(localErrors, c.localError));
    static const TCodeText types[] = {
        {0, tr_noop("Тип КМ не идентифицирован")},
        {1, tr_noop("Короткий КМ")},
        {2, tr_noop("КМ со значением кода проверки длиной 88 символов, подлежащим проверке в ФН")},
        {3, tr_noop("КМ со значением кода проверки длиной 44 символа, не подлежащим проверке в ФН")},
        {4, tr_noop("КМ со значением кода проверки длиной 44 символа, подлежащим проверке в ФН")},
        {5, tr_noop("КМ со значением кода проверки длиной 4 символа, не подлежащим проверке в ФН")},
    };
    lines << GetResQ("Распознанный тип КМ          : ") + ValueAndText(c.markingType2, TextOfCode(types, c.markingType2));
    // A serverError of -1 ends the report after the three local lines.
    if (c.serverError == -1) return lines;

    static const TCodeText serverCodes[] = {{0, tr_noop("Ошибок нет")}, {255, tr_noop("Сервер не ответил в течение таймаута")}};
    // Server codes other than 0 and 255 show only the number followed by a comma and nothing after
    // it.
    lines << GetResQ("Код ответа ФН на команду онлайн-проверки: ")
            + ValueAndText(c.serverError, TextOfCode(serverCodes, c.serverError, ""));
    // Code 0 adds the status bits and the server's TLV. Code 32 adds the reason, taken from
    // checkingStatus. Any other code adds nothing more.
    if (c.serverError == 0) {
        lines << GetResQ("Результат проверки КМ        : ") + Num(c.checkingStatus);
        lines << CheckingStatusLines(c.checkingStatus);
        lines << GetResQ("Реквизиты ответа сервера     : ") + c.tlvHex;
    } else if (c.serverError == 32) {
        static const TCodeText reasons[] = {
            {1, tr_noop("Неверный фискальный признак")}, {2, tr_noop("Неверный формат ответа")},   {3, tr_noop("Неверный номер запроса в ответе")},
            {4, tr_noop("Неверный номер ФН")},           {5, tr_noop("Неверный CRC блока данных")}, {7, tr_noop("Неверная длина ответа")},
        };
        // afterCheck picks the label with two fewer spaces before the colon.
        lines << (afterCheck ? GetResQ("Причина ошибки             : ") : GetResQ("Причина ошибки               : "))
                + ValueAndText(c.checkingStatus, TextOfCode(reasons, c.checkingStatus));
    }
    return lines;
}

QStringList KMExchangeLines(const TKMExchangeStatus& s)
{
    static const TCodeText states[] = {
        {0, tr_noop("нет активного обмена")}, {1, tr_noop("начато чтение уведомления")}, {2, tr_noop("ожидание квитанции на уведомление")}};
    QStringList lines;
    lines << GetResQ("Состояние передачи уведомлений   : ") + ValueAndText(s.messageState, TextOfCode(states, s.messageState));
    lines << GetResQ("Количество уведомлений в очереди : ") + Num(s.messageCount);
    lines << GetResQ("Номер текущего уведомления       : ") + Num(s.messageNumber);
    // A zero sum of date and time shows the all-confirmed text instead of a date.
    const double when = s.date.value + s.time.value;
    lines << GetResQ("Дата и время текущего уведомления: ")
            + (when != 0 ? DateTimeToText(vontel::Date{when}) : GetResQ("на все уведомления получена квитанция"));
    // The value is shown with a percent sign and no range check.
    lines << GetResQ("Заполн. обл. хранения уведомлений  : ") + Num(s.freeMemorySize) + u'%';
    return lines;
}

QStringList MarkingWorkStatusLines(const TMarkingWorkStatus& s)
{
    static const TCodeText checkStates[] = {
        {0, tr_noop("работа с КМ временно заблокирована")},
        {1, tr_noop("нет КМ на проверке")},
        {2, tr_noop("передан КМ в команде B1h")},
        {3, tr_noop("сформирован запрос о статусе КМ в команде B5h")},
        {4, tr_noop("получен ответ на запрос о статусе КМ в команде B6h")},
    };
    static const TCodeText noticeStates[] = {
        {0, tr_noop("уведомление о реализации не формируется")}, {1, tr_noop("начато формирование уведомления о реализации")}};
    // Four bands, 0 to 3; any other value falls to the default unknown text.
    static const TCodeText storage[] = {{0, tr_noop("менее чем 50%")}, {1, tr_noop("от 50 до 80%")}, {2, tr_noop("от 80 до 90%")}, {3, tr_noop("более чем 90%")}};
    QStringList lines;
    lines << GetResQ("Состояние проверки КМ               : ") + ValueAndText(s.checkStatus, TextOfCode(checkStates, s.checkStatus));
    lines << GetResQ("Сост. по форм. уведомления          : ")
            + ValueAndText(s.notificationStatus, TextOfCode(noticeStates, s.notificationStatus));
    // The flags are shown as a plain decimal number, not split into bits.
    lines << GetResQ("Флаги разрешения команд работы с КМ : ") + Num(s.commandFlags);
    lines << GetResQ("Кол-во сохр. результатов проверки КМ: ") + Num(s.savedCount);
    lines << GetResQ("Кол-во КМ, вкл. в уведомление о реализации: ") + Num(s.realizationCount);
    lines << GetResQ("Заполнение области хранения уведомлений   : ") + ValueAndText(s.storageSize, TextOfCode(storage, s.storageSize));
    lines << GetResQ("Количество уведомлений в очереди: ") + Num(s.messageCount);
    return lines;
}

QStringList NotificationsBegunLines(int count, int number, int size)
{
    return {GetResQ("Количество уведомлений    : ") + Num(count), GetResQ("Номер первого уведомления : ") + Num(number),
            GetResQ("Размер первого уведомления: ") + Num(size)};
}

QStringList NotificationBlockLines(int number, int offset, int size, const std::string& block)
{
    return {GetResQ("Номер текущего уведомления   : ") + Num(number), GetResQ("Смещение текущего уведомления: ") + Num(offset),
            GetResQ("Размер текущего уведомления  : ") + Num(size), GetResQ("Блок данных                  : "),
            QString::fromStdString(common::StrToHex(block))};
}

} // namespace quorbin
