#pragma once
// The request and answer fields of the cloud service's calls, and the parsing of an answer into them.
#include <QString>
#include <QStringList>

#include <functional>

namespace nimbar {

struct TQor_Cassa {
    // request
    QString Email;
    QString Password;
    QString KKMNativeNumber;
    QString KKMToken;
    QString MerchantName;
    // answer
    QString ErrorMessage;
    int ErrorType = 0;
    bool IsSucess = false;
    QString SuccessUserToken; // sent as AuthToken by the later calls
};

// With AOnlyOutput false the request fields are emptied too; the answer fields always are.
void Clear_Qor_CassaRecord(TQor_Cassa& record, bool AOnlyOutput);

// The JSON transport: posts AData to Aurl and returns the answer text; AExceptMessage is empty on
// success and holds the error text when every attempt failed.
using TSendDataToHTTP = std::function<QString(const QString& AData, const QString& Aurl, QString& AExceptMessage)>;

// Sets the record's fields from an answer object, member by member in document order (names matched
// without regard to ASCII case; a field an answer leaves out keeps its value), and appends the
// "Name" of every object of a "MerchantData" array to merchantList. False for a text that is not a
// JSON object, and for an error while walking; the fields set before the error keep their values.
bool ParseJsonSimple(const QString& AJsonData, TQor_Cassa& record, QStringList& merchantList);

// The service's own error text in an answer, its "ErrorMessage" as ParseJsonSimple takes it; empty
// when the answer carries none or is no JSON object.
QString ServiceErrorMessage(const QString& answer);

} // namespace nimbar
