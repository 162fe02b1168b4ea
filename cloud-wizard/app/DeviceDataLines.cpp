/*
 * Turns loaded device data into text lines for display, in three sets: the full device data, a
 * shorter set for a failed server check, and a set for a successful token. Each line is built with
 * Format from a template. Templates that hold words go through GetResQ, and those holding only
 * field names are taken as literals. Yes/no, connected and ping-failure words come from YesNoText,
 * ConnectedText and PingFailedText.
 */
#include "DeviceDataLines.h"

#include "Format.h"

#include "QtText.h"

#include <QLocale>

namespace nimbar {

namespace {

QString DateText(const QDateTime& value)
{
    // user-locale: the device data the user reads, dates in the system's short format
    return QLocale::system().toString(value.date(), QLocale::ShortFormat);
}

} // namespace

// SD reads yes when IsSD_Card is 0. Monitoring flags count as on only when greater than zero, so a
// negative value reads as no. The DNS octets, e.g. {8,8,4,4}, give "DNS=8.8.4.4." with the
// template's trailing dot. The ping line shows the raw code in parentheses before its text.
QStringList DeviceDataLines(const TCurrentDeviceLodedData& d)
{
    using common::GetResQ;
    const TMonitoringSettings& m = d.MonitoringSettings;
    const TServerPingLastState& ping = m.ServerPingLastState;
    return {
        Format(QStringLiteral("UIN=%s"), {d.UIN}),
        Format(QStringLiteral("SN=%s"), {d.SN}),
        Format(GetResQ("ПО=%s.%d от %s"), {d.EcrSoftVersion, d.EcrSoftBild, DateText(d.EcrSoftDate)}),
        Format(GetResQ("SD карта =%s"), {YesNoText(d.IsSD_Card == 0)}),
        Format(QStringLiteral("DNS=%d.%d.%d.%d."), {d.DNS[0], d.DNS[1], d.DNS[2], d.DNS[3]}),
        Format(GetResQ("Последний пинг=(%d) %s"), {ping.PingRes, PingFailedText(ping.PingRes)}),
        Format(GetResQ("КВИЛ-Подключен= %s"), {YesNoText(m.QuilEnabled > 0)}),
        Format(GetResQ("КВИЛ-Таймаут= %d"), {m.QuilTimeout}),
        Format(GetResQ("КВИЛ-Скрывать товары= %s"), {YesNoText(m.QuilHide > 0)}),
        Format(GetResQ("ЗАРН-Подключен= %s"), {YesNoText(m.ZarnEnabled > 0)}),
        Format(GetResQ("ЗАРН-Таймаут= %d"), {m.ZarnTimeout}),
        Format(GetResQ("ЗАРН-Автообновление= %s"), {YesNoText(m.ZarnUpgrade > 0)}),
    };
}

// The server connection line always reads no. The ping line shows only the failure text, without
// the code.
QStringList ServerCheckFailedLines(const TCurrentDeviceLodedData& d)
{
    using common::GetResQ;
    const TMonitoringSettings& m = d.MonitoringSettings;
    return {
        Format(QStringLiteral("UIN= %s"), {d.UIN}),
        Format(GetResQ("Версия ПО ККТ= %s.%d(от %s)"), {d.EcrSoftVersion, d.EcrSoftBild, DateText(d.EcrSoftDate)}),
        Format(GetResQ("Наличие SD карты= %s"), {YesNoText(d.IsSD_Card == 0)}),
        Format(GetResQ("Связь с серверами= %s"), {YesNoText(false)}),
        Format(GetResQ("Последний пинг=%s"), {PingFailedText(m.ServerPingLastState.PingRes)}),
        Format(GetResQ("Скрывать товары= %s"), {YesNoText(m.QuilHide > 0)}),
        Format(GetResQ("Автообновление= %s"), {YesNoText(m.ZarnUpgrade > 0)}),
    };
}

// The two timeout lines share a label: the first is Zarn's, the second Quil's. QuilHide is printed
// as its number, not as yes/no text.
QStringList TokenSuccessLines(const TCurrentDeviceLodedData& d)
{
    using common::GetResQ;
    const TMonitoringSettings& m = d.MonitoringSettings;
    return {
        Format(QStringLiteral("UIN= %s"), {d.UIN}),
        Format(GetResQ("Тех. Сервер= %s"), {ConnectedText(m.ZarnEnabled > 0)}),
        Format(GetResQ("Таймаут= %d"), {m.ZarnTimeout}),
        Format(GetResQ("Управление прошивками= %s"), {YesNoText(m.ZarnUpgrade > 0)}),
        Format(GetResQ("Фин.сервер= %s"), {ConnectedText(m.QuilEnabled > 0)}),
        Format(GetResQ("Таймаут= %d"), {m.QuilTimeout}),
        Format(GetResQ("Скрывать товары= %d"), {m.QuilHide}),
    };
}

} // namespace nimbar
