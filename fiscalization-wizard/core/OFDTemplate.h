#pragma once
// The OFD parameter template: an XML file (UTF-8) with the root element OFDParams holding one
// element per OFD setting, in a fixed order.
#include <QByteArray>
#include <QString>

#include <optional>

namespace pellingo {

struct TOFDTemplate {
    QString OFDServer;
    QString OFDPort;
    QString OFDName;
    QString OFDUrl;
    QString INNOFD;
    QString TaxOfficeURL;

    friend bool operator==(const TOFDTemplate&, const TOFDTemplate&) = default;
};

// The settings of a template; a missing element gives an empty text, no OFDParams root element
// gives nothing. A text that is not well-formed XML raises common::EError with the reader's
// message. Entities are never fetched from outside the file.
std::optional<TOFDTemplate> ParseOFDTemplate(const QByteArray& xml);
std::optional<TOFDTemplate> LoadOFDTemplate(const QString& fileName);

QByteArray OFDTemplateXml(const TOFDTemplate& values);
// Written to a temporary name and renamed over the file; raises common::EError on failure.
void SaveOFDTemplate(const QString& fileName, const TOFDTemplate& values);

} // namespace pellingo
