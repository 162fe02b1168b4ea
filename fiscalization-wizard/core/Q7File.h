#pragma once
// The text files exchanged with the retail chain Q7: the registration parameters the chain gives
// (read), and the device parameters, the registration report and the close-archive report the
// wizard gives back (written in Windows-1251 with CR LF).
#include "RegParams.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace pellingo {

struct TQ7KKTParamsRec {
    QString FactoryCode, KKTSerial, KKTModel, FNSerial, FNModel, KKTModelNumber, AutomatNumber;
};

struct TQ7CloseFNRec {
    QString UserName, Address, PayPlace, INN, RNM, KKTSerial;
    int FFD = 0;
    int SessionNumber = 0;
    QString Cashier, CashierINN, FNSerial;
    QDateTime DateTime;
    int DocNumber = 0;
    QString FiscalSign;
};

// The value of the first line that begins with name and ":" (name compared without regard to
// case), less one leading blank; raises common::EError "Не найден атрибут файла: <name>".
QString Q7GetAttr(const QStringList& lines, const QString& name);
bool Q7GetBoolAttr(const QStringList& lines, const QString& name);
int Q7GetIntAttr(const QStringList& lines, const QString& name);
inline QString Q7BoolStr(bool flag) { return flag ? QStringLiteral("1") : QStringLiteral("0"); }
// Only bit code set, for 0..5; raises "Некорректная система налогообложения: <code>" otherwise.
std::uint8_t Q7TaxCodeToBits(int code);
// The number of the lowest bit set among bits 0..5; empty when none is.
QString Q7TaxBitsToCode(std::uint8_t bits);

// The file's lines: UTF-8 or UTF-16 after a byte-order mark, else Windows-1251; CR LF or LF.
QStringList Q7Lines(const QByteArray& bytes);
// Reads the attributes in their fixed order into params; an error leaves what was read before it.
void ParseQ7RegParams(const QStringList& lines, TRegParams& params);
// A Q7 file is a few hundred short lines; a larger file is refused after this many bytes and one.
inline constexpr qint64 kMaxQ7FileSize = 1 << 20;
void LoadQ7RegParams(TRegParams& params, const QString& fileName);

QByteArray Q7KKTParamsText(const TQ7KKTParamsRec& params);
QByteArray Q7CloseFNReportText(const TQ7CloseFNRec& params);
QByteArray Q7RegReportText(const TRegParams& params);
void SaveQ7KKTParams(const TQ7KKTParamsRec& params, const QString& fileName);
void SaveQ7CloseFNReport(const TQ7CloseFNRec& params, const QString& fileName);
void SaveQ7RegReport(const TRegParams& params, const QString& fileName);

// The lines in Windows-1251, each ended with CR LF, written to a temporary name and renamed.
void SaveCp1251Lines(const QStringList& lines, const QString& fileName);

// "yyyymmdd_TT_<factory code>_<serial>.txt", the two texts reduced to a safe base name (letters,
// digits, '-' and '.'; anything else, path separators included, becomes '_').
QString Q7FileName(int docType, const QString& kktSerial, const QString& factoryCode, const QDateTime& dateTime);

// The extended work mode from the file's signs: excise goods, gambling, lottery and printer in an
// automat as bits 0..3; the later kinds (bits 4..6) are not in the file and stay clear.
std::uint8_t Q7WorkModeEx(const TRegParams& params);

} // namespace pellingo
