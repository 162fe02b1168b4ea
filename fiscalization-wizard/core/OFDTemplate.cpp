/*
 * Reads and writes the OFD parameter template XML. Parsing loads the whole document with Qt's DOM,
 * requires the OFDParams root, and fills each TOFDTemplate member from the first child element of
 * that name, using the kElements table. Writing walks the same table, so the table fixes both the
 * element names and their order in the file. Loading and saving add file reading and the common
 * write helper around these.
 */
#include "OFDTemplate.h"

#include <EError.h>
#include <LangUtils.h>
#include <SaveFile.h>

#include <QDomDocument>
#include <QFile>
#include <QStringList>
#include <QXmlStreamWriter>

#include <utility>

namespace pellingo {

namespace {

const QString kRoot = QStringLiteral("OFDParams");

// The elements in the file's order, with their member.
constexpr std::pair<const char*, QString TOFDTemplate::*> kElements[] = {
    {"OFDServer", &TOFDTemplate::OFDServer}, {"OFDPort", &TOFDTemplate::OFDPort},
    {"OFDName", &TOFDTemplate::OFDName},     {"OFDUrl", &TOFDTemplate::OFDUrl},
    {"INNOFD", &TOFDTemplate::INNOFD},       {"TaxOfficeURL", &TOFDTemplate::TaxOfficeURL},
};

// Character data only: an entity reference contributes nothing, so no declaration can bring in
// text from elsewhere.
QString CharacterData(const QDomElement& element)
{
    QString text;
    // Only direct children count, so text inside a nested element is left out.
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isText() || n.isCDATASection()) text += n.toCharacterData().data();
    return text;
}

} // namespace

std::optional<TOFDTemplate> ParseOFDTemplate(const QByteArray& xml)
{
    QDomDocument document;
    QString error;
    int line = 0, column = 0;
    // A document that is not well-formed throws with the reader's position, for example "(3:7)".
    if (!document.setContent(xml, &error, &line, &column))
        throw common::EError(common::GetRes("Ошибка чтения XML") + ": " + error.toStdString() + " (" +
                             std::to_string(line) + ":" + std::to_string(column) + ")");
    const QDomElement root = document.documentElement();
    // A foreign root gives nothing instead of an exception, so callers can tell a wrong file from
    // a broken one.
    if (root.isNull() || root.tagName() != kRoot) return std::nullopt;
    TOFDTemplate values;
    for (const auto& [name, member] : kElements) {
        const QDomElement element = root.firstChildElement(QLatin1String(name));
        values.*member = element.isNull() ? QString() : CharacterData(element);
    }
    return values;
}

std::optional<TOFDTemplate> LoadOFDTemplate(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw common::EError(common::GetRes("Не удается открыть файл") + " " + fileName.toStdString() + ": " +
                             file.errorString().toStdString());
    return ParseOFDTemplate(file.readAll());
}

QByteArray OFDTemplateXml(const TOFDTemplate& values)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(kRoot);
    for (const auto& [name, member] : kElements) {
        // A reader turns a raw CR into a line feed; as a character reference it reads back as itself.
        writer.writeStartElement(QLatin1String(name));
        // "a\rb" is written as a, &#13;, b, so the CR survives a read-back.
        const QStringList parts = (values.*member).split(u'\r');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0) writer.writeEntityReference(QStringLiteral("#13"));
            writer.writeCharacters(parts[i]);
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

void SaveOFDTemplate(const QString& fileName, const TOFDTemplate& values)
{
    common::WriteFileBytes(fileName, OFDTemplateXml(values));
}

} // namespace pellingo
