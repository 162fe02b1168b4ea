/*
 * Tests the input checks behind the registration wizard's pages without opening any window. Each
 * Apply* function takes one page's input struct and throws on the first check that fails, with the
 * message the user would see. It writes into TRegParams only when every check passes. Message
 * turns a throw into its text, so each test is a table of inputs and expected messages whose order
 * fixes which check runs first. The INN/RNM/serial check, the work-mode and reason-code
 * conversions and the mapping between format versions and combo items are covered the same way.
 */
#include "QtPrinters.h"
#include "RegDataInput.h"
#include "WizardUtils.h"

#include <EError.h>

#include <gtest/gtest.h>

namespace pellingo {
namespace {

// The message a check raises, or "" when it passes.
template <class Fn>
std::string Message(Fn&& fn)
{
    // Only std::exception is caught; anything else escapes and fails the test. A check that passes
    // yields "", so an empty expected message in a table means the input is accepted.
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// INNs with right check digits: 10 digits (1..9 then 4), 12 digits (the 10-digit body rule twice).
const QString kINN10 = QStringLiteral("1234567894");
const QString kINN12 = QStringLiteral("500100732259");

// One row of the OFD table: the page input, whether the device has an OFD table (ofdEnabled), and
// the message expected, or "" for none.
struct OFDCase {
    const char* name;
    TOFDInput input;
    bool ofdEnabled;
    std::string message;
};

TEST(OFDInput, RequiredFieldsInOrderThenTheINN)
{
    // Every field holds a valid value, in the order server, port, name, site, INN, tax site.
    // Blanking a single field therefore shows which check is reached once all earlier ones pass.
    const TOFDInput full{"ofd.example", "21101", "ОФД", "ofd.example", kINN10, "www.nalog.gov.ru"};
    // The pointer-to-member lets one lambda blank any QString field on a copy of full.
    auto without = [&](QString TOFDInput::*field) {
        TOFDInput in = full;
        in.*field = QString();
        return in;
    };
    TOFDInput everythingEmpty;
    TOFDInput badINN = full;
    badINN.INN = QStringLiteral("1234567895");
    TOFDInput letters = full;
    letters.INN = QStringLiteral("12345678ab");
    TOFDInput badPort = full;
    badPort.Port = QStringLiteral("21x");
    // With ofdEnabled an all-empty input reports the server first. Without it the server and port
    // are not checked, so the name comes first. A bad check digit and non-digit text raise
    // different messages, and a port that does not parse quotes the text as typed.
    const OFDCase cases[] = {
        {"server first", everythingEmpty, true, "Введите значение \"Сервер ОФД\"!"},
        {"then the port", without(&TOFDInput::Port), true, "Введите значение \"Порт сервера ОФД\"!"},
        {"without an OFD table the name comes first", everythingEmpty, false, "Введите значение \"Имя ОФД\"!"},
        {"site", without(&TOFDInput::Url), true, "Введите значение \"URL ОФД\"!"},
        {"INN", without(&TOFDInput::INN), true, "Введите значение \"ИНН ОФД\"!"},
        {"tax site", without(&TOFDInput::TaxOfficeURL), true, "Введите значение \"URL налог. органа\"!"},
        {"wrong check digit", badINN, true, "ИНН ОФД не валидный!"},
        {"not digits", letters, true, "Ошибка в ИНН ОФД"},
        {"port not a number", badPort, true, "\"21x\" не является целым числом"},
    };
    for (const OFDCase& c : cases) {
        TRegParams params;
        EXPECT_EQ(Message([&] { ApplyOFDInput(c.input, c.ofdEnabled, params); }), c.message) << c.name;
        // A failed check must leave params equal to a default TRegParams, so every check has to
        // run before anything is stored.
        EXPECT_EQ(params, TRegParams()) << c.name << ": nothing stored";
    }
}

TEST(OFDInput, StoresTheValuesAndPortZeroWithoutAnOFDTable)
{
    TRegParams params;
    // The INN has a leading blank and is still accepted, so it is checked trimmed.
    ApplyOFDInput({"ofd.example", "21101", "ОФД", "site", QStringLiteral(" ") + kINN10, "tax"}, true, params);
    EXPECT_EQ(params.OFDServer, "ofd.example");
    EXPECT_EQ(params.OFDPort, 21101);
    EXPECT_EQ(params.OFDName, "ОФД");
    EXPECT_EQ(params.OFDINN, QStringLiteral(" ") + kINN10) << "checked trimmed, stored as typed";
    TRegParams off;
    // Without an OFD table an empty server and port are accepted; the port is stored as 0 and the
    // server stays empty.
    ApplyOFDInput({"", "", "ОФД", "site", kINN10, "tax"}, false, off);
    EXPECT_EQ(off.OFDPort, 0);
    EXPECT_EQ(off.OFDServer, "");
}

TEST(UserInput, ChecksInOrder)
{
    // The fields are user, operator, address, place of settlement, sender e-mail and cashier INN;
    // an empty cashier INN means none.
    const TUserInput full{"ООО Ромашка", "Иванов", "Москва", "Магазин", "shop@example.ru", ""};
    struct Case {
        const char* name;
        TUserInput input;
        int ffd;
        bool confirm;
        std::string message;
    };
    auto with = [&](QString TUserInput::*field, const QString& value) {
        TUserInput in = full;
        in.*field = value;
        return in;
    };
    // Both address and place are empty. The address is demanded only in this case, as the next
    // row, with just the address empty, passes.
    TUserInput noPlaces = with(&TUserInput::Address, "");
    noPlaces.PaymentPlace.clear();
    // In these rows FFD 2 is format 1.05 and FFD 4 is 1.2. With FFD 2, a filled address and no
    // place, the confirm callback decides: true accepts and false raises the place message. FFD 2
    // also demands the e-mail and FFD 4 does not. The cashier INN fails on a wrong check digit,
    // letters or blanks alone.
    const Case cases[] = {
        {"user", with(&TUserInput::User, ""), 4, true, "Введите значение \"Наименование организации\"!"},
        {"operator", with(&TUserInput::Operator, ""), 4, true, "Введите значение \"Имя оператора\"!"},
        {"address and place both empty", noPlaces, 4, true, "Введите значение \"Адрес организации\"!"},
        {"place filled, address empty", with(&TUserInput::Address, ""), 4, true, ""},
        {"1.05 without a place, OK", with(&TUserInput::PaymentPlace, ""), 2, true, ""},
        {"1.05 without a place, Cancel", with(&TUserInput::PaymentPlace, ""), 2, false,
         "Введите значение \"Место расчетов\"!"},
        {"1.05 needs the e-mail", with(&TUserInput::SenderEmail, ""), 2, true, "Введите значение \"E-mail отправителя\"!"},
        {"1.2 does not", with(&TUserInput::SenderEmail, ""), 4, true, ""},
        {"cashier INN wrong", with(&TUserInput::CashierINN, "500100732250"), 4, true,
         "Введен невалидный \"ИНН кассира\" !"},
        {"cashier INN letters", with(&TUserInput::CashierINN, "abc"), 4, true, "Введен невалидный \"ИНН кассира\" !"},
        {"cashier INN of blanks", with(&TUserInput::CashierINN, "   "), 4, true, "Введен невалидный \"ИНН кассира\" !"},
        {"cashier INN right", with(&TUserInput::CashierINN, kINN12), 4, true, ""},
    };
    for (const Case& c : cases) {
        TRegParams params;
        params.FFD = c.ffd;
        int asked = 0;
        EXPECT_EQ(Message([&] { ApplyUserInput(c.input, [&] { ++asked; return c.confirm; }, params); }), c.message)
            << c.name;
        EXPECT_EQ(asked, c.ffd == 2 && c.input.PaymentPlace.isEmpty() && !c.input.Address.isEmpty() ? 1 : 0) << c.name;
        // User is copied only when all checks pass; a failing row leaves it empty, showing that
        // nothing was stored.
        if (c.message.empty()) EXPECT_EQ(params.User, c.input.User) << c.name;
        else EXPECT_EQ(params.User, "") << c.name;
    }
}

TEST(UserInput, CopiesEveryField)
{
    TRegParams params;
    params.FFD = 4;
    // Operator is stored as Cashier and PaymentPlace as PayPlace; the other fields keep their
    // names.
    ApplyUserInput({"U", "O", "A", "P", "E", kINN12}, [] { return true; }, params);
    EXPECT_EQ(params.User, "U");
    EXPECT_EQ(params.Cashier, "O");
    EXPECT_EQ(params.Address, "A");
    EXPECT_EQ(params.PayPlace, "P");
    EXPECT_EQ(params.SenderEmail, "E");
    EXPECT_EQ(params.CashierINN, kINN12);
    // The cashier's INN goes into the document as tag 1203: as it was checked, without blanks.
    ApplyUserInput({"U", "O", "A", "P", "E", QStringLiteral(" ") + kINN12 + QStringLiteral(" ")}, [] { return true; },
                   params);
    EXPECT_EQ(params.CashierINN, kINN12);
}

// One rule for the user page and the Q7 page: an empty edit is no INN, anything else is checked and
// sent without the blanks around it; blanks alone are refused.
TEST(CashierINN, EmptyIsNoneAnythingElseIsChecked)
{
    // taken is nullopt when the text is refused. An engaged empty QString means accepted with no
    // INN; otherwise it holds the trimmed INN. Both 10- and 12-digit INNs are taken, a tab is
    // trimmed like a blank, and "12345" fails on length.
    struct Case {
        QString text;
        std::optional<QString> taken;
    };
    const Case cases[] = {
        {"", QString()},
        {"   ", std::nullopt},
        {kINN12, kINN12},
        {QStringLiteral(" ") + kINN12 + QStringLiteral("\t"), kINN12},
        {kINN10, kINN10},
        {"500100732250", std::nullopt},
        {"12345", std::nullopt},
        {"50010073225x", std::nullopt},
    };
    // The text is printed in quotes so that blank-only cases are visible in a failure.
    for (const Case& c : cases) EXPECT_EQ(CashierINNOf(c.text), c.taken) << '"' << c.text.toStdString() << '"';
}

TEST(RegistrationNumbers, INNThenRNMThenTheSerial)
{
    const QString serial = QStringLiteral("0012345678901234");
    // MakeRNM builds the RNM from "1", kINN10 and serial, so it matches this INN and this device.
    // The rows that change either one are refused.
    const QString rnm = MakeRNM(QStringLiteral("1"), kINN10, serial);
    struct Case {
        const char* name;
        QString inn, rnm;
        std::string message;
        bool serialRead;
    };
    // The INN is checked first, for length (11 digits is neither 10 nor 12) and check digit, then
    // whether the RNM is present. The serial is read only when the RNM is compared, so serialRead
    // is false in the first three rows.
    const Case cases[] = {
        {"INN of 11 digits", "12345678941", rnm, "Введен некорректный ИНН!", false},
        {"INN check digit", "1234567895", rnm, "Введен некорректный ИНН!", false},
        {"no RNM", kINN10, "", "Введите РНМ!", false},
        {"RNM of another device", kINN10, MakeRNM("1", kINN10, "0012345678900000"),
         "Введен некорректный РНМ для данной ККТ", true},
        {"RNM of another INN", kINN12, rnm, "Введен некорректный РНМ для данной ККТ", true},
        {"right", kINN10, rnm, "", true},
        // As a chain file gives them: blanks around the INN and the RNM are no part of them.
        {"INN and RNM with blanks after them", kINN10 + QStringLiteral(" "), rnm + QStringLiteral(" "), "", true},
    };
    for (const Case& c : cases) {
        // The serial callback returns the serial with a trailing blank. The "right" rows pass, so
        // the comparison ignores blanks around the serial as well as the INN and RNM.
        bool read = false;
        EXPECT_EQ(Message([&] { CheckRegistrationNumbers(c.inn, c.rnm, [&] { read = true; return serial + " "; }); }),
                  c.message)
            << c.name;
        EXPECT_EQ(read, c.serialRead) << c.name;
    }
}

TEST(WorkModeInput, NeedsATaxSystemAndKeepsAllReasonBits)
{
    // A work mode is set but no tax system is chosen, so the check fails and WorkMode stays at
    // kNotChosen.
    TRegParams params;
    TWorkModeInput in;
    in.WorkMode = 5;
    EXPECT_EQ(Message([&] { ApplyWorkModeInput(in, params); }), "Внимание!\nВыберите систему налогообложения");
    EXPECT_EQ(params.WorkMode, kNotChosen) << "nothing stored";

    in.TaxSystem = 0x21;
    in.WorkModeEx = 0x41;
    in.Agent = 0;
    in.AutomatNumber = "A-1";
    in.ReasonIndex = 2;
    // Combo item 2 is stored as reason code 4, the inverse of ReasonItemOfCode(4) == 2.
    // "2147483649" is 0x80000001 (bits 31 and 0); "4294967297" is 2^32 + 1, which keeps only 1,
    // and empty text throws EConvertError.
    in.ReasonCodes = "2147483649";
    ApplyWorkModeInput(in, params);
    EXPECT_EQ(params.TaxSystem, 0x21);
    EXPECT_EQ(params.WorkMode, 5);
    EXPECT_EQ(params.WorkModeEx, 0x41);
    EXPECT_EQ(params.Agent, 0) << "0 is a choice, not 'not chosen'";
    EXPECT_EQ(params.AutomatNumber, "A-1");
    EXPECT_EQ(params.ReasonCode, 4);
    EXPECT_EQ(params.ReasonCodesEx, 0x80000001u);
    EXPECT_EQ(ReasonCodesFromText("4294967297"), 1u) << "the low 32 bits";
    EXPECT_THROW(ReasonCodesFromText(""), EConvertError);
}

// The family that takes the extended modes as tags has tags for the first four only.
TEST(WorkModeInput, ExtendedModesOffered)
{
    struct Case {
        int ffd;
        bool asTags;
        std::uint8_t offered;
    };
    // 0x0F offers bits 0 to 3 and 0x7F offers bits 0 to 6. Only FFD 4 without asTags gets all
    // seven.
    const Case cases[] = {{2, false, 0x0F}, {3, false, 0x0F}, {4, false, 0x7F}, {4, true, 0x0F}, {3, true, 0x0F}};
    for (const Case& c : cases) EXPECT_EQ(OfferedWorkModesEx(c.ffd, c.asTags), c.offered) << c.ffd << " " << c.asTags;
    // Codes 2, 1 and kNotChosen all land on item 0; 3 maps to item 1 and 4 to item 2.
    const std::pair<int, int> reasons[] = {{kNotChosen, 0}, {2, 0}, {3, 1}, {4, 2}, {1, 0}};
    for (auto [code, item] : reasons) EXPECT_EQ(ReasonItemOfCode(code), item) << code;
}

TEST(FFDChoice, ItemsOfTheDevicesVersion)
{
    // Versions 0 to 2 share item 0, 3 maps to item 1, and 4 and 5 map to item 2. INNLength gives
    // 10 for true and 12 for false.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 2}};
    for (auto [version, item] : cases) EXPECT_EQ(FFDItemOfVersion(version), item) << version;
    EXPECT_EQ(FFDVersionOfItem(1), 3) << "\"ФФД 1.1\" stores 3";
    EXPECT_EQ(INNLength(true), 10);
    EXPECT_EQ(INNLength(false), 12);
}

} // namespace
} // namespace pellingo
