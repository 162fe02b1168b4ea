#pragma once
// The cloud service's four calls as the device engine makes them: body, transport, answer parsing.
// The record lives as long as this object; each answer overwrites only the fields it names.
#include "QorCassa.h"

#include <QString>
#include <QStringList>

namespace nimbar {

class QorCloud {
public:
    // apiBaseUrl: "https://<host>:<port><base path>", the method name is appended (see ApiBaseUrl).
    explicit QorCloud(QString apiBaseUrl);

    bool Qor_RegisterNewProfile();
    bool Qor_Autorize();
    bool Qor_GetMerchantList();
    // Sends the device's serial number and Quil token with the account's token and the merchant point.
    bool Qor_CreateUpdateKKT(const QString& serialNumber, const QString& quilToken);

    void Clear_Qor_CassaRecord(bool AOnlyOutput);
    bool ParseJsonSimple(const QString& AJsonData);
    void ClearMerchantList() { fMerchantList.clear(); }
    const QStringList& MerchantList() const { return fMerchantList; }

    QString Qor_Email() const { return fQor_Cassa.Email; }
    void setQor_Email(const QString& value) { fQor_Cassa.Email = value; }
    QString Qor_Password() const { return fQor_Cassa.Password; }
    void setQor_Password(const QString& value) { fQor_Cassa.Password = value; }
    QString Qor_MerchantName() const { return fQor_Cassa.MerchantName; }
    void setQor_MerchantName(const QString& value) { fQor_Cassa.MerchantName = value; }
    QString Qor_ErrorMessage() const { return fQor_Cassa.ErrorMessage; }
    void setQor_ErrorMessage(const QString& value) { fQor_Cassa.ErrorMessage = value; }
    const TQor_Cassa& Qor_Cassa() const { return fQor_Cassa; }
    // The login, the password and the tokens the record holds.
    QStringList HeldSecrets() const
    {
        return {fQor_Cassa.Email, fQor_Cassa.Password, fQor_Cassa.KKMToken, fQor_Cassa.SuccessUserToken};
    }

    const TSendDataToHTTP& SendTessoraFunc() const { return fSendTessoraFunc; }
    void setSendTessoraFunc(TSendDataToHTTP func) { fSendTessoraFunc = std::move(func); }

    QString MethodUrl(const QString& method) const { return fApiBaseUrl + method; }

private:
    bool Call(const QString& method, const QString& body);

    QString fApiBaseUrl;
    TQor_Cassa fQor_Cassa;
    QStringList fMerchantList;
    TSendDataToHTTP fSendTessoraFunc;
};

// The four request bodies: CR LF line breaks, a tab before each member, every value JSON-escaped.
QString ProfileBody(const QString& email, const QString& password);
QString MerchantListBody(const QString& authToken);
QString CreateUpdateKKTBody(const QString& authToken, const QString& kkmNativeNumber, const QString& kkmToken,
                            const QString& merchantName);

} // namespace nimbar
