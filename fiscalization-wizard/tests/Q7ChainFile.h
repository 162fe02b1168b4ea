#pragma once
// The chain's file of registration parameters, as the chain writes it (Windows-1251, CR LF), with
// every attribute; excise goods and lottery signed, encryption on, tax system 1.
#include <QtText.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace pellingo::testing {

inline QByteArray Q7ChainText(const QString& inn, const QString& rnm)
{
    return QStringLiteral("наименование пользователя: ООО Ромашка\r\nАдрес: Москва\r\nИНН пользователя: %1\r\n"
                          "рег. номер ККТ: %2\r\nсистемы налогообложения: 1\r\nПризнак банковского агента: 0\r\n"
                          "Признак банковского субагента: 0\r\nпризнак платежного агента: 0\r\n"
                          "Признак платежного субагента: 0\r\nавтономный режим: 0\r\nпризнак АС БСО: 0\r\n"
                          "признак шифрования: 1\r\nавтоматический режим: 0\r\nпризнак услуги: 0\r\n"
                          "признак расчетов в интернете: 0\r\nпризнак лотереи: 1\r\nпризнак развозной торговли: 0\r\n"
                          "признак продажи подакцизных товаров: 1\r\nпризнак проведения игр: 0\r\n"
                          "признак платежный терминал: 0\r\nпризнак установки принтера в автомате: 0\r\n"
                          "место расчетов: Зал\r\nнаименование ОФД: ОФД\r\nИНН ОФД: 7704358518\r\n"
                          "Сервер ОФД: ofd.example:7777\r\nПорт: 7777\r\n")
        .arg(inn, rnm)
        .toUtf8();
}

// Writes the file at path; false when it cannot.
inline bool WriteQ7ChainFile(const QString& path, const QString& inn, const QString& rnm)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(common::QStringToCp1251(QString::fromUtf8(Q7ChainText(inn, rnm)))) > 0;
}

} // namespace pellingo::testing
