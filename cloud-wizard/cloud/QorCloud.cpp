/*
 * Builds the JSON bodies of the cloud service's calls and runs them through the transport held by
 * QorCloud. Every call goes through Call, which posts the body to the base URL plus the method
 * name, parses the answer into the shared record and merchant list, and returns the answer's
 * IsSucess. The merchant list and device calls send the SuccessUserToken that an earlier
 * authorization answer set, and fail without sending when it is empty.
 */
#include "QorCloud.h"

#include "JsonText.h"

#include "QtText.h"

namespace nimbar {

namespace {

// {"Name":"value",...} laid out as the service's examples are: one member per line, tab-indented.
QString Body(std::initializer_list<std::pair<const char*, QString>> members)
{
    // Names come from this file and are put in unescaped; values are always escaped. For Email a
    // and Password b the result is "{", CR LF, tab, "Email":"a", ",", CR LF, tab, "Password":"b",
    // CR LF, "}".
    QString body = QStringLiteral("{");
    bool first = true;
    for (const auto& [name, value] : members) {
        body += first ? QStringLiteral("\r\n\t\"") : QStringLiteral(",\r\n\t\"");
        body += QLatin1String(name) + QStringLiteral("\":\"") + JsonEscape(value) + u'"';
        first = false;
    }
    return body + QStringLiteral("\r\n}");
}

} // namespace

QString ProfileBody(const QString& email, const QString& password)
{
    return Body({{"Email", email}, {"Password", password}});
}

QString MerchantListBody(const QString& authToken)
{
    return Body({{"AuthToken", authToken}});
}

QString CreateUpdateKKTBody(const QString& authToken, const QString& kkmNativeNumber, const QString& kkmToken,
                            const QString& merchantName)
{
    return Body({{"AuthToken", authToken},
                 {"KKMNativeNumber", kkmNativeNumber},
                 {"KKMToken", kkmToken},
                 {"MerchantName", merchantName}});
}

QorCloud::QorCloud(QString apiBaseUrl) : fApiBaseUrl(std::move(apiBaseUrl))
{
    nimbar::Clear_Qor_CassaRecord(fQor_Cassa, false);
}

void QorCloud::Clear_Qor_CassaRecord(bool AOnlyOutput)
{
    nimbar::Clear_Qor_CassaRecord(fQor_Cassa, AOnlyOutput);
}

bool QorCloud::ParseJsonSimple(const QString& AJsonData)
{
    return nimbar::ParseJsonSimple(AJsonData, fQor_Cassa, fMerchantList);
}

bool QorCloud::Call(const QString& method, const QString& body)
{
    // With no transport set, the call fails without sending and leaves ErrorMessage as it was.
    if (!fSendTessoraFunc)
        return false;
    QString exceptMessage;
    const QString answer = fSendTessoraFunc(body, MethodUrl(method), exceptMessage);
    // The window shows ErrorMessage under its own text: a failure of this call must not show the
    // service's text of an earlier answer.
    if (!exceptMessage.isEmpty()) {
        fQor_Cassa.ErrorMessage = exceptMessage;
        return false;
    }
    // Fields parsed before the failure keep their values, but ErrorMessage is overwritten so that
    // the window shows this text.
    if (!ParseJsonSimple(answer)) {
        fQor_Cassa.ErrorMessage = common::GetResQ("Ответ сервера не в ожидаемом формате JSON.");
        return false;
    }
    // An answer that leaves out IsSucess keeps the flag of an earlier answer, because parsing
    // overwrites only the members it finds.
    return fQor_Cassa.IsSucess;
}

bool QorCloud::Qor_RegisterNewProfile()
{
    return Call(QStringLiteral("RegisterNewProfile"), ProfileBody(fQor_Cassa.Email, fQor_Cassa.Password));
}

bool QorCloud::Qor_Autorize()
{
    return Call(QStringLiteral("AuthorizeUser"), ProfileBody(fQor_Cassa.Email, fQor_Cassa.Password));
}

bool QorCloud::Qor_GetMerchantList()
{
    if (fQor_Cassa.SuccessUserToken.isEmpty())
        return false;
    return Call(QStringLiteral("GetMerchantList"), MerchantListBody(fQor_Cassa.SuccessUserToken));
}

bool QorCloud::Qor_CreateUpdateKKT(const QString& serialNumber, const QString& quilToken)
{
    // The serial number and token are stored before the token check, so they stay in the record
    // even when no call is sent.
    fQor_Cassa.KKMNativeNumber = serialNumber;
    fQor_Cassa.KKMToken = quilToken;
    if (fQor_Cassa.SuccessUserToken.isEmpty())
        return false;
    return Call(QStringLiteral("CreateUpdateLogicalKassa"),
                CreateUpdateKKTBody(fQor_Cassa.SuccessUserToken, fQor_Cassa.KKMNativeNumber, fQor_Cassa.KKMToken,
                                    fQor_Cassa.MerchantName));
}

} // namespace nimbar
