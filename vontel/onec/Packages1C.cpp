/*
 * Turns the XML packages of the equipment-driver interface into the driver's structures, and
 * writes its answer documents. Load parses UTF-8 with pugixml, and Root checks the name of the
 * document element. Attribute readers build on one another: Number parses a decimal independent of
 * the locale, Integer narrows it, and Amount reads it exactly as Currency. A missing or empty
 * attribute takes the caller's default, while a malformed value, an unknown code or a missing
 * required item throws PackageError. Answers are built on Declared and written out by Save as
 * indented UTF-8.
 */
#include "Packages1C.h"

#include "CurrencyText.h"
#include "DecimalText.h"
#include "Money.h"
#include "StringUtils.h"
#include "Value.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace vontel::onec {

namespace {

pugi::xml_document Load(std::string_view xml)
{
    pugi::xml_document doc;
    // The length is passed in, so the view need not be zero-terminated.
    const pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r)
        throw PackageError(std::string("Ошибка разбора XML: ") + r.description());
    return doc;
}

pugi::xml_node Root(const pugi::xml_document& doc, std::string_view name)
{
    pugi::xml_node root = doc.document_element();
    if (!root || name != root.name())
        throw PackageError("Ожидался элемент " + std::string(name));
    return root;
}

// Decimal numbers independent of the process's locale; "," is taken as the point too.
double Number(const pugi::xml_node& node, const char* attribute, double fallback)
{
    const pugi::xml_attribute a = node.attribute(attribute);
    // An absent or empty attribute gives the fallback and is never an error.
    if (!a || !*a.value())
        return fallback;
    std::string text = a.value();
    for (char& ch : text) {
        if (ch == ',')
            ch = '.';
    }
    double value = 0;
    const char* first = text.c_str();
    // std::from_chars accepts no leading '+', so one is skipped here; a leading '-' is parsed by
    // from_chars itself.
    if (*first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, text.c_str() + text.size(), value);
    // The whole text must be consumed and finite: "1.5x" and "inf" are both refused.
    if (ec != std::errc() || end != text.c_str() + text.size() || !std::isfinite(value))
        throw PackageError(std::string("Неверное значение атрибута ") + attribute + ": " + common::QuotedInput(a.value()));
    return value;
}

int Integer(const pugi::xml_node& node, const char* attribute, int fallback)
{
    const double value = Number(node, attribute, fallback);
    // Only whole numbers within int are accepted: "3,0" gives 3, while "3.5" and "3000000000"
    // throw.
    if (value != std::trunc(value) || value < -2147483648.0 || value > 2147483647.0)
        throw PackageError(std::string("Неверное значение атрибута ") + attribute);
    return static_cast<int>(value);
}

// An amount: a number the driver's currency holds, read exactly from its decimal text.
Currency Amount(const pugi::xml_node& node, const char* attribute, Currency fallback)
{
    const pugi::xml_attribute a = node.attribute(attribute);
    if (!a || !*a.value())
        return fallback;
    // Rejects non-numeric text with Number's message before StrToCurrency runs; the parsed double
    // is discarded.
    Number(node, attribute, 0); // a number at all
    std::string text = a.value();
    std::replace(text.begin(), text.end(), ',', '.');
    Currency value = 0;
    if (!common::StrToCurrency(text, ".", value))
        throw PackageError(std::string("Сумма вне допустимого диапазона: ") + attribute + " = " + a.value());
    return value;
}

// The package format knows six tax systems, bits 0 to 5 of the register's tax type.
int TaxVariant(const pugi::xml_node& parameters)
{
    const int value = Integer(parameters, "TaxVariant", 0);
    // Only 0 through 5 are accepted.
    if (value < 0 || value > 5)
        throw PackageError("Неверная система налогообложения: " + std::to_string(value));
    return value;
}

OperationType Operation(const pugi::xml_node& node)
{
    // 1 when absent; only 1 through 4 are accepted.
    const int value = Integer(node, "OperationType", 1);
    if (value < 1 || value > 4)
        throw PackageError("Неверный тип операции: " + std::to_string(value));
    return static_cast<OperationType>(value);
}

Cashier ReadCashier(const pugi::xml_node& parameters)
{
    // An absent attribute or node reads as an empty string in pugixml.
    return {parameters.attribute("CashierName").value(), parameters.attribute("CashierVATIN").value()};
}

Payments ReadPayments(const pugi::xml_node& node)
{
    Payments p;
    p.cash = Amount(node, "Cash", 0);
    p.electronic = Amount(node, "ElectronicPayment", 0);
    p.prePayment = Amount(node, "PrePayment", 0);
    p.postPayment = Amount(node, "PostPayment", 0);
    p.barter = Amount(node, "Barter", 0);
    Currency total = 0;
    // Each amount must be non-negative and their sum must fit in Currency; the total serves only
    // this check.
    for (Currency v : {p.cash, p.electronic, p.prePayment, p.postPayment, p.barter}) {
        if (v < 0)
            throw PackageError("Отрицательная сумма оплаты");
        if (__builtin_add_overflow(total, v, &total))
            throw PackageError("Сумма оплаты вне допустимого диапазона");
    }
    return p;
}

std::string Save(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

// Every answer document starts from this declaration of version 1.0 and UTF-8.
pugi::xml_document Declared()
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    return doc;
}

} // namespace

int TaxNumber(std::string_view vatRate)
{
    // An empty rate, which is also what an absent VATRate attribute gives, gets the same number as
    // "none".
    static const std::pair<std::string_view, int> rates[] = {
        {"20", 1}, {"10", 2}, {"0", 3}, {"none", 4}, {"", 4}, {"20/120", 5}, {"10/110", 6},
    };
    for (const auto& [text, number] : rates) {
        if (vatRate == text)
            return number;
    }
    // Any other text, for example "18", is refused.
    throw PackageError("Неизвестная ставка НДС: " + common::QuotedInput(vatRate));
}

Cashier ParseInputParameters(std::string_view xml)
{
    // Input that is empty or only whitespace gives an empty cashier without parsing.
    if (xml.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return {};
    const pugi::xml_document doc = Load(xml);
    return ReadCashier(Root(doc, "InputParameters").child("Parameters"));
}

CheckPackage ParseCheckPackage(std::string_view xml)
{
    const pugi::xml_document doc = Load(xml);
    const pugi::xml_node root = Root(doc, "CheckPackage");
    // A missing Parameters element gives a null node, whose attributes read as absent, so defaults
    // apply.
    const pugi::xml_node parameters = root.child("Parameters");
    CheckPackage check;
    check.cashier = ReadCashier(parameters);
    check.operation = Operation(parameters);
    check.taxVariant = TaxVariant(parameters);
    check.customerContact = parameters.attribute("CustomerEmail").value();
    // The e-mail address is preferred; the phone number is used only when the e-mail is empty.
    if (check.customerContact.empty())
        check.customerContact = parameters.attribute("CustomerPhone").value();
    // Elements of other names are skipped, and the positions keep their document order.
    for (const pugi::xml_node& node : root.child("Positions").children()) {
        const std::string_view kind = node.name();
        Position position;
        if (kind == "FiscalString") {
            FiscalString item;
            item.name = node.attribute("Name").value();
            item.quantity = Number(node, "Quantity", 1);
            item.price = Amount(node, "PriceWithDiscount", 0);
            // The register multiplies them when no amount is given, with the quantity in its fixed
            // point, to the kopeck: the product must be an amount too.
            const auto quantity = common::DoubleToFixed(item.quantity, common::kQuantityPlaces);
            // The product is empty when the quantity does not fit the fixed point or the product
            // overflows; price 10.00 by quantity 2 gives a default amount of 20.00.
            const auto product =
                quantity ? common::KopecksOfProduct(item.price, *quantity, common::kQuantityPlaces) : std::nullopt;
            // Checked even when AmountWithDiscount is given, so a product out of range refuses the
            // package anyway.
            if (!product)
                throw PackageError("Произведение цены на количество вне допустимого диапазона: " + item.name);
            item.amount = Amount(node, "AmountWithDiscount", *product);
            item.department = Integer(node, "Department", 1);
            item.tax = TaxNumber(node.attribute("VATRate").value());
            item.paymentMethod = Integer(node, "PaymentMethod", 4);
            item.calculationSubject = Integer(node, "CalculationSubject", 1);
            item.markingCode = node.attribute("MarkingCode").value();
            if (item.name.empty())
                throw PackageError("Не указано наименование товара");
            // A zero quantity is refused, while a zero price or amount is allowed.
            if (item.quantity <= 0 || item.price < 0 || item.amount < 0)
                throw PackageError("Неверное количество или цена: " + common::QuotedInput(item.name));
            position.item = std::move(item);
        } else if (kind == "TextString") {
            position.text = node.attribute("Text").value();
        } else if (kind == "Barcode") {
            position.text = node.attribute("Value").value();
        } else {
            continue;
        }
        check.positions.push_back(std::move(position));
    }
    check.payments = ReadPayments(root.child("Payments"));
    return check;
}

CorrectionPackage ParseCorrectionPackage(std::string_view xml)
{
    const pugi::xml_document doc = Load(xml);
    const pugi::xml_node root = Root(doc, "CheckCorrectionPackage");
    const pugi::xml_node parameters = root.child("Parameters");
    CorrectionPackage c;
    c.cashier = ReadCashier(parameters);
    c.operation = Operation(parameters);
    c.taxVariant = TaxVariant(parameters);
    c.correctionType = Integer(parameters, "CorrectionType", 0);
    // Only 0 or 1 is accepted.
    if (c.correctionType != 0 && c.correctionType != 1)
        throw PackageError("Неверный тип коррекции");
    c.baseName = parameters.attribute("CorrectionBaseName").value();
    c.baseNumber = parameters.attribute("CorrectionBaseNumber").value();
    c.baseDate = parameters.attribute("CorrectionBaseDate").value();
    c.tax = TaxNumber(parameters.attribute("VATRate").value());
    c.payments = ReadPayments(root.child("Payments"));
    // ReadPayments has already refused negative amounts, so this refuses only a package whose
    // amounts are all zero or absent.
    if (c.payments.Total() <= 0)
        throw PackageError("Не указана сумма коррекции");
    return c;
}

std::vector<std::string> ParseTextDocument(std::string_view xml)
{
    const pugi::xml_document doc = Load(xml);
    std::vector<std::string> lines;
    for (const pugi::xml_node& node : Root(doc, "Document").child("Positions").children()) {
        const std::string_view kind = node.name();
        if (kind == "TextString")
            lines.emplace_back(node.attribute("Text").value());
        else if (kind == "Barcode")
            lines.emplace_back(node.attribute("Value").value());
    }
    return lines;
}

std::map<std::string, std::string> ParseFiscalParameters(std::string_view xml)
{
    const pugi::xml_document doc = Load(xml);
    std::map<std::string, std::string> values;
    // Attributes of the root element come first; attributes of its Parameters child override any
    // of the same name.
    for (const pugi::xml_attribute& a : Root(doc, "ParametersFiscal").attributes())
        values[a.name()] = a.value();
    for (const pugi::xml_attribute& a : doc.document_element().child("Parameters").attributes())
        values[a.name()] = a.value();
    return values;
}

MarkingRequest ParseMarkingRequest(std::string_view xml)
{
    const pugi::xml_document doc = Load(xml);
    const pugi::xml_node root = Root(doc, "RequestKM");
    MarkingRequest r;
    r.guid = root.attribute("GUID").value();
    r.markingCode = root.attribute("MarkingCode").value();
    r.plannedStatus = Integer(root, "PlannedStatus", 1);
    r.quantity = Number(root, "Quantity", 1);
    // GUID and MarkingCode are required; PlannedStatus and Quantity default to 1.
    if (r.guid.empty() || r.markingCode.empty())
        throw PackageError("Не указан идентификатор запроса или код маркировки");
    return r;
}

std::string ParametersDocument(std::string_view root, const std::vector<std::pair<std::string, std::string>>& values)
{
    pugi::xml_document doc = Declared();
    // All values become attributes of a single Parameters element under the root.
    pugi::xml_node parameters = doc.append_child(std::string(root).c_str()).append_child("Parameters");
    for (const auto& [name, value] : values)
        parameters.append_attribute(name.c_str()) = value.c_str();
    return Save(doc);
}

std::string AttributesDocument(std::string_view root, const std::vector<std::pair<std::string, std::string>>& values)
{
    pugi::xml_document doc = Declared();
    // Here the values go straight onto the root element.
    pugi::xml_node node = doc.append_child(std::string(root).c_str());
    for (const auto& [name, value] : values)
        node.append_attribute(name.c_str()) = value.c_str();
    return Save(doc);
}

std::string FormatAmount(Currency amount)
{
    // Rounded to the kopeck first, then written with two decimals and a point whatever the locale.
    return common::FixedToStr(common::RoundToKopeck(amount) / common::kKopeck, 2, ".", true);
}

} // namespace vontel::onec
