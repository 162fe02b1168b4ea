// The marking pages' lines without a window: the check lines over the driver's values, the
// recognised types, the separator marker both ways, the exchange and work-status lines.
#include "MarkingLines.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace quorbin {
namespace {

// Converts explicitly from UTF-8 so the Cyrillic literals compare exactly with what the line
// functions produce.
QString U(const char* text) { return QString::fromUtf8(text); }

QStringList Us(std::initializer_list<const char*> lines)
{
    QStringList result;
    for (const char* line : lines) result << U(line);
    return result;
}

TEST(MarkingCheckLines, NoLocalCheckShowsNothing)
{
    // A local result of -1 means no local check, so the list is empty whatever the other fields
    // hold.
    EXPECT_TRUE(CheckLines({-1, 0, 2, 0, 15, {}}, true).isEmpty());
}

TEST(MarkingCheckLines, LocalAndServerResults)
{
    const QStringList local = Us({
        "Статус локальной проверки    : 3",
        "  \"код маркировки проверен фискальным накопителем с использованием ключа проверки КП\"",
        "  \"результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП положительный\"",
        "Результат локальной проверки : 0, КМ проверен в ФН",
        "Распознанный тип КМ          : 2, КМ со значением кода проверки длиной 88 символов, подлежащим проверке в ФН",
    });
    // A server error of -1 stops after the local lines: status 3 gives both local descriptions,
    // then the local error line and the recognised type line.
    EXPECT_EQ(CheckLines({3, 0, 2, -1, 0, {}}, true), local);

    // Status 0b01101 is 13: bits 0, 2 and 3 are set, bits 1 and 4 clear. Each of the five bits
    // gives one line either way, so clear bit 1 reads negative and clear bit 4 reads data-transfer
    // mode. The TLV hex becomes the last line.
    EXPECT_EQ(CheckLines({3, 0, 2, 0, 0b01101, U("39 08 01 00 00")}, true),
              local + Us({
                          "Код ответа ФН на команду онлайн-проверки: 0, Ошибок нет",
                          "Результат проверки КМ        : 13",
                          "  \"код маркировки проверен\"",
                          "  \"результат проверки КП КМ отрицательный или код маркировки не был проверен\"",
                          "  \"проверка статуса ОИСМ выполнена\"",
                          "  \"от ОИСМ получены сведения, что планируемый статус товара корректен\"",
                          "  \"результат проверки КП КМ и статуса товара сформирован ККТ, работающей в режиме передачи данных\"",
                          "Реквизиты ответа сервера     : 39 08 01 00 00",
                      }));

    // Time-out: its line ends the report.
    const QStringList timeout = CheckLines({3, 0, 2, 255, 3, {}}, true);
    // Exactly one line is added after the local ones, so the checking status 3 passed here is not
    // shown.
    EXPECT_EQ(timeout.size(), local.size() + 1);
    EXPECT_EQ(timeout.last(), U("Код ответа ФН на команду онлайн-проверки: 255, Сервер не ответил в течение таймаута"));
    // Another code has no text and nothing follows.
    EXPECT_EQ(CheckLines({3, 0, 2, 17, 3, {}}, true).last(), U("Код ответа ФН на команду онлайн-проверки: 17, "));

    // Code 32: the reason, its label two blanks shorter after a check than after a recognition.
    EXPECT_EQ(CheckLines({3, 0, 2, 32, 6, {}}, true).last(), U("Причина ошибки             : 6, неизвестное значение"));
    // With server error 32 the checking status is read as the reason code: 6 has no text, while 5
    // does.
    EXPECT_EQ(CheckLines({3, 0, 2, 32, 5, {}}, false).last(), U("Причина ошибки               : 5, Неверный CRC блока данных"));
}

TEST(MarkingCheckLines, LocalResultBits)
{
    struct Case {
        int localResult;
        QStringList second; // the lines between the status and the local error
    } cases[] = {
        {0, Us({"  \"код маркировки не может быть проверен фискальным накопителем с использованием ключа проверки КП\""})},
        {1, Us({"  \"код маркировки проверен фискальным накопителем с использованием ключа проверки КП\"",
                "  \"результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП отрицательный\""})},
        {2, Us({"  \"код маркировки не может быть проверен фискальным накопителем с использованием ключа проверки КП\"",
                "  \"результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП положительный\""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localResult);
        const QStringList lines = CheckLines({c.localResult, 9, 6, -1, 0, {}}, true);
        // mid(1, size - 3) drops the status line and the last two lines, leaving only the
        // descriptions: result 0 gives one line, results 1 and 2 give two each.
        EXPECT_EQ(lines.mid(1, lines.size() - 3), c.second);
        EXPECT_EQ(lines.mid(lines.size() - 2),
                  Us({"Результат локальной проверки : 9, неизвестное значение", "Распознанный тип КМ          : 6, неизвестное значение"}));
    }
}

TEST(MarkingTypes, RecognisedTypeTexts)
{
    struct Case {
        int type, typeEx;
        const char* text;
    } cases[] = {
        {0, 0, "Нераспознанный код"},
        {17485, 0, "Код GS1 Data Matrix: КМ-88"},
        {17485, 1, "Код GS1 Data Matrix: Симметричный"},
        {17485, 2, "Код GS1 Data Matrix: Табачный"},
        {17485, 3, "Код GS1 Data Matrix: КМ-44"},
        {17485, 4, "Код GS1 Data Matrix: "},
        {17672, 0, "Код EAN-8, UPC-E"},
        {17677, 0, "Код EAN-13, UPC-A"},
        {18702, 0, "Код ITF-14"},
        {21062, 0, "Код мехового изделия"},
        {50452, 0, "Код EGAIS 2.0 PDF14"},
        {50462, 0, "Код EGAIS 3.0 Data Matrix"},
        {1, 0, "Неизвестный тип"},
    };
    // Type 17485 appends a variant text chosen by typeEx 0 to 3 and nothing for 4; an unlisted
    // type gives the unknown-type text.
    for (const Case& c : cases) EXPECT_EQ(RecognisedTypeText(c.type, c.typeEx), U(c.text)) << c.type << " " << c.typeEx;
}

TEST(MarkingCode, SeparatorMarkersBothWays)
{
    const QString gs = QString(QChar(kGroupSeparator));
    // The marker matches with x and D in any letter case, and each marker gives one separator
    // byte.
    EXPECT_EQ(MarkersToGroupSeparators(U("01<0x1D>91<0x1d>92<0X1D>")), U("01") + gs + U("91") + gs + U("92") + gs);
    // Another byte value, and a marker that lacks its closing bracket, stay as typed.
    EXPECT_EQ(MarkersToGroupSeparators(U("<0x1E><0x1D")), U("<0x1E><0x1D"));
    // Adjacent separators each become their own marker.
    EXPECT_EQ(GroupSeparatorsToMarkers(U("a") + gs + gs + U("b")), U("a<0x1D><0x1D>b"));
    // Both the CR LF and the lone LF vanish, joining the pieces with no space between them.
    EXPECT_EQ(CodeOfMemo(U("0104\r\n6000\n21")), U("0104600021"));
}

TEST(MarkingStatus, ExchangeLines)
{
    // The date and time as the user's locale writes them, seconds included.
    const struct {
        QLocale locale;
        const char* when;
    } locales[] = {{QLocale::c(), "9 Dec 2025 12:00:05"}, {QLocale(QLocale::Russian, QLocale::Russia), "09.12.2025 12:00:05"}};
    for (const auto& l : locales) {
        // setDefault changes process-wide state, so the test resets it to C after the loop for the
        // tests that follow.
        QLocale::setDefault(l.locale);
        // Free memory 3 shows as a percentage here, unlike the work status, where storage size 3
        // maps to a range text.
        EXPECT_EQ(KMExchangeLines({1, 2, 5, vontel::Date{46000}, vontel::DateFromParts(1899, 12, 30, 12, 0, 5), 3}),
                  Us({"Состояние передачи уведомлений   : 1, начато чтение уведомления",
                      "Количество уведомлений в очереди : 2", "Номер текущего уведомления       : 5",
                      (std::string("Дата и время текущего уведомления: ") + l.when).c_str(),
                      "Заполн. обл. хранения уведомлений  : 3%"}));
    }
    QLocale::setDefault(QLocale::c());
    // State 3 has no text, and this all-empty record puts the receipt text on the date line.
    const QStringList none = KMExchangeLines({3, 0, 0, {}, {}, 0});
    EXPECT_EQ(none[0], U("Состояние передачи уведомлений   : 3, неизвестное значение"));
    EXPECT_EQ(none[3], U("Дата и время текущего уведомления: на все уведомления получена квитанция"));
}

TEST(MarkingStatus, WorkStatusLines)
{
    EXPECT_EQ(MarkingWorkStatusLines({4, 1, 7, 2, 1, 3, 9}),
              Us({"Состояние проверки КМ               : 4, получен ответ на запрос о статусе КМ в команде B6h",
                  "Сост. по форм. уведомления          : 1, начато формирование уведомления о реализации",
                  "Флаги разрешения команд работы с КМ : 7", "Кол-во сохр. результатов проверки КМ: 2",
                  "Кол-во КМ, вкл. в уведомление о реализации: 1",
                  "Заполнение области хранения уведомлений   : 3, более чем 90%",
                  "Количество уведомлений в очереди: 9"}));
    const QStringList unknown = MarkingWorkStatusLines({5, 2, 0, 0, 0, 4, 0});
    // Indices 0, 1 and 5 are the check status, the notification status and the storage fill; the
    // values 5, 2 and 4 lie outside their texts.
    for (int i : {0, 1, 5}) EXPECT_TRUE(unknown[i].endsWith(U(", неизвестное значение"))) << i;
}

TEST(MarkingStatus, NotificationBlock)
{
    // The length 3 keeps the trailing zero byte. Each byte becomes an uppercase pair on the line
    // after the empty block label.
    EXPECT_EQ(NotificationBlockLines(3, 512, 700, std::string("\x01\xAB\x00", 3)),
              Us({"Номер текущего уведомления   : 3", "Смещение текущего уведомления: 512", "Размер текущего уведомления  : 700",
                  "Блок данных                  : ", "01 AB 00"}));
}

} // namespace
} // namespace quorbin
