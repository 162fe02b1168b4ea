#pragma once
// The registration parameters that the wizard's pages gather and the registration writes, and the
// names of their codes.
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace pellingo {

// The value of a bit set, a reason code or a format version that nobody has chosen yet.
inline constexpr int kNotChosen = 255;

struct TRegParams {
    bool FirstTime = false;  // registration of a new device, not a re-registration
    bool OFDEnabled = false; // the device has an OFD settings table
    bool NewFN = false;      // re-registration with a replaced fiscal storage
    QString INN;
    QString RNM;
    QString User;
    QString Cashier;
    QString Address;
    std::uint8_t TaxSystem = kNotChosen;  // bits: general, simplified income, income minus expense, imputed, agricultural, patent
    std::uint8_t Agent = kNotChosen;      // bits: bank agent, bank subagent, payment agent, payment subagent, attorney, commission agent, agent
    std::uint8_t WorkMode = kNotChosen;   // bits: encryption, autonomous, automatic, services, strict forms, internet
    std::uint8_t WorkModeEx = kNotChosen; // bits: excise, gambling, lottery, printer in automat, marked goods, pawnshop, insurance
    QString AutomatNumber;
    int ReasonCode = kNotChosen; // 1..4
    int FFD = kNotChosen;        // 0..4
    QString TaxOfficeURL;
    QString SenderEmail;
    QString PayPlace;
    QString OFDName;
    QString OFDUrl;
    QString OFDINN;
    QString OFDServer;
    int OFDPort = 0;
    QString CashierINN;
    QString Q7FactoryCode;
    int DocType = 0; // 1 registration, 2 re-registration
    bool PrinterInAutomat = false;
    QString FNSerial;
    QString KKTSerial;
    QDateTime DateTime; // of the registration document
    int DocNumber = 0;
    QString FiscalSign;
    QString VersionKKT;
    bool LotterySign = false;
    bool GameSign = false;
    bool ExciseSign = false;
    bool DeliveryTradeSign = false;
    bool PayTerminalSign = false;
    std::uint32_t ReasonCodesEx = 0; // extended reasons for changed registration data

    friend bool operator==(const TRegParams&, const TRegParams&) = default;
};

// Clears what a work type chooses anew; the flags, the Q7 values and the document read back stay.
void ClearRegParams(TRegParams& params);

// 1 "Замена ФН" .. 4 "Изменение настроек ККТ"; other codes give an empty text.
QString ReasonCodeName(int code);
// 0 "ФФД 1.0 beta" .. 4 "ФФД 1.2"; other codes give an empty text.
QString FFDVersionName(int code);

} // namespace pellingo
