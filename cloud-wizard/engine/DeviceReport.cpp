/*
 * Builds the device report text and wraps it into a mailto link and the support mail text.
 * DataToReport lays out one line per field through Format. MailLink puts the report into the body
 * after a sentence naming the serial number and encodes only the body. SupportMailText then
 * encodes the whole text again.
 */
#include "DeviceReport.h"

#include "Format.h"

#include "QtText.h"

#include <QLocale>

namespace nimbar {

// For example, the system's short date followed by 14:05:09.
QString SystemDateTimeText(const QDateTime& value)
{
    // user-locale: the report is read by the user, its dates in the system's short format
    return QLocale::system().toString(value.date(), QLocale::ShortFormat) + u' ' +
           value.time().toString(QStringLiteral("hh:mm:ss"));
}

QString DataToReport(const TCurrentDeviceLodedData& data)
{
    const TMonitoringSettings& m = data.MonitoringSettings;
    const TServerPingLastState& ping = m.ServerPingLastState;
    using common::GetResQ;
    QString report = GetResQ("   --------- Информация об устройстве ---------- \r\n");
    report += Format(QStringLiteral("UIN: %s\r\n"), {data.UIN});
    report += Format(QStringLiteral("SN : %s\r\n"), {data.SN});
    report += Format(GetResQ("ПО : %s Сборка: %d от %s\r\n"),
                     {data.EcrSoftVersion, data.EcrSoftBild, SystemDateTimeText(data.EcrSoftDate)});
    report += Format(GetResQ("SD карта : %d\r\n"), {data.IsSD_Card});
    // For example, the bytes 10, 0, 0, 1 give DNS=10.0.0.1. with a trailing dot.
    report += Format(QStringLiteral("DNS=%d.%d.%d.%d.\r\n"), {data.DNS[0], data.DNS[1], data.DNS[2], data.DNS[3]});
    report += Format(GetResQ("Результат последнего пинга: (%d) %s\r\n"), {ping.PingRes, PingResultText(ping.PingRes)});
    report += Format(GetResQ("Возврат драйвера при вызове пинга: (%d) %s\r\n"), {ping.PingDrvErrorCode, ping.PingDrvErrorDescr});
    // The headline and the setting line come from the same value, where anything above zero counts
    // as on.
    report += Format(GetResQ("-- Финансовый сервер (%s)-- \r\nВключен в настройках: %s\r\n"),
                     {ConnectedText(m.QuilEnabled > 0), YesNoText(m.QuilEnabled > 0)});
    report += Format(GetResQ("Таймаут: %d\r\n"), {m.QuilTimeout});
    report += Format(GetResQ("Скрывать товарные позиции: %s\r\n"), {YesNoText(m.QuilHide > 0)});
    report += Format(GetResQ("-- Технический сервер (%s)-- \r\nВключен в настройках: %s\r\n"),
                     {ConnectedText(m.ZarnEnabled > 0), YesNoText(m.ZarnEnabled > 0)});
    report += Format(GetResQ("Таймаут: %d\r\n"), {m.ZarnTimeout});
    report += Format(GetResQ("Обновление разрешено: %s\r\n"), {YesNoText(m.ZarnUpgrade > 0)});
    return report;
}

QString DriverResultText(int resultCode, const QString& description)
{
    return Format(common::GetResQ("Результат драйвера: (%d) %s"), {resultCode, description});
}

QString EncodeMailText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    // For example, "a b" followed by CR LF becomes a%20b%0D%0A.
    for (QChar c : text) {
        if (c == u' ')
            out += QStringLiteral("%20");
        else if (c == u'\r')
            out += QStringLiteral("%0D");
        else if (c == u'\n')
            out += QStringLiteral("%0A");
        else
            out += c;
    }
    return out;
}

QString MailLink(const QString& mailbox, const TCurrentDeviceLodedData& data)
{
    // The report follows the sentence after an empty line.
    const QString body = Format(common::GetResQ("Сообщаю, что на ККТ %s наблюдается ошибка"), {data.SN}) +
                         QStringLiteral("\r\n\r\n") + DataToReport(data);
    const QString subject = Format(common::GetResQ("Проблема с подключением ККТ %s"), {data.SN});
    // Only the body is encoded here, and the subject is encoded later by SupportMailText. The
    // body's %20 survives that second pass unchanged, since only blanks, CR and LF are replaced.
    return Format(QStringLiteral("mailto:%s?subject=%s&Body=%s"), {mailbox, subject, EncodeMailText(body)});
}

QString SupportMailText(const QString& mailLink, const QString& driverResult, const QString& appText)
{
    // The lines are joined with CR LF before encoding, so the joins themselves come out as %0D%0A.
    return EncodeMailText(mailLink + QStringLiteral("\r\n") + driverResult + QStringLiteral("\r\n") + appText);
}

} // namespace nimbar
