/*
 * Builds the text of the journal's state report sections from the driver properties a previous
 * request left. Each section starts with a separator, then holds labelled lines. Amounts are
 * formatted by the driver's AmountToStr, and the driver's UTF-16 texts are converted as they
 * stand. EKLZFlags is decoded into the document type from bits 0 and 1 and a yes-or-no line for
 * each of bits 2 to 7.
 */
#include "EJReports.h"

#include "MemoLines.h"
#include "QtText.h"

namespace quorbin {

namespace {

// AmountToStr gives a std::string, which fromStdString reads as UTF-8.
QString Amount(TDriver& drv, vontel::Currency value) { return QString::fromStdString(drv.AmountToStr(value)); }
QString Text(const vontel::Text& text) { return QString::fromStdU16String(text); }

} // namespace

// One space and 36 dashes, 37 characters in all.
QString EJSeparator() { return u' ' + QString(36, u'-'); }

QString EJDocumentTypeText(int flags)
{
    static const char* const kTypes[] = {"продажа", "покупка", "возврат продажи", "возврат покупки"};
    // flags & 3 picks one of the four names, each passed through GetResQ: for example flags 6
    // gives index 2, "возврат продажи".
    return common::GetResQ(kTypes[flags & 3]);
}

QStringList EKLZFlagLines(int flags)
{
    static const char* const kBits[] = {
        "  <I> Открыт архив          : ", "  <F> Выполнена активизация : ", "  <W> Режим отчета          : ",
        "  <D> Открыт документ       : ", "  <S> Открыта смена         : ", "  <A> Ошибка устройства     : "};
    // The <T> line comes first, before the bit lines.
    QStringList lines{QString::fromUtf8("  <T> Тип документа         : ") + EJDocumentTypeText(flags)};
    // kBits[bit - 2] matches bit 2 to the first label: for example flags 0x14 sets bits 2 and 4,
    // so the <I> and <W> lines say yes.
    for (int bit = 2; bit <= 7; ++bit)
        lines << QString::fromUtf8(kBits[bit - 2]) + BoolToYesNoQ((flags >> bit) & 1);
    return lines;
}

QStringList EJCode1Section(TDriver& drv)
{
    // The flags header shows EKLZFlags as a number, and the decoded lines follow it.
    QStringList lines{EJSeparator(),
                      QString::fromUtf8(" Дата                 : ") + DateToText(drv.LastKPKDate()),
                      QString::fromUtf8(" Время                : ") + TimeToText(drv.LastKPKTime()),
                      QString::fromUtf8(" Итог                 : ") + Amount(drv, drv.LastKPKDocumentResult()),
                      QString::fromUtf8(" Номер КПК            : ") + QString::number(drv.LastKPKNumber()),
                      QString::fromUtf8(" Регистр. номер ЭКЛЗ  : ") + Text(drv.EKLZNumber()),
                      EJSeparator(),
                      QStringLiteral(" %1 (%2)").arg(common::GetResQ("Флаги")).arg(drv.EKLZFlags())};
    return lines << EKLZFlagLines(drv.EKLZFlags());
}

QStringList EJCode2Section(TDriver& drv)
{
    // Summ1 to Summ4 are the four totals of the session in SessionNumber, each shown with
    // AmountToStr.
    return {EJSeparator(),
            QString::fromUtf8(" Номер смены     : ") + QString::number(drv.SessionNumber()),
            QString::fromUtf8(" Продажа         : ") + Amount(drv, drv.Summ1()),
            QString::fromUtf8(" Покупка         : ") + Amount(drv, drv.Summ2()),
            QString::fromUtf8(" Возврат продаж  : ") + Amount(drv, drv.Summ3()),
            QString::fromUtf8(" Возврат покупок : ") + Amount(drv, drv.Summ4())};
}

QStringList EJCode3Section(TDriver& drv)
{
    // Four numbers for the transfer state, queue size and the last session and document sent.
    return {EJSeparator(),
            QString::fromUtf8("Код состояния передачи данных  : ") + QString::number(drv.TransmitStatus()),
            QString::fromUtf8("Документов в очереди отправки  : ") + QString::number(drv.TransmitQueueSize()),
            QString::fromUtf8("Номер отправленной смены       : ") + QString::number(drv.TransmitSessionNumber()),
            QString::fromUtf8("Номер отправленного документа  : ") + QString::number(drv.TransmitDocumentNumber())};
}

QStringList EJVersionSection(TDriver& drv)
{
    return {EJSeparator(), QString::fromUtf8(" Версия          : ") + Text(drv.EKLZVersion())};
}

QStringList EJSerialSection(TDriver& drv)
{
    return {EJSeparator(), QString::fromUtf8(" Регистр. номер  : ") + Text(drv.EKLZNumber())};
}

} // namespace quorbin
