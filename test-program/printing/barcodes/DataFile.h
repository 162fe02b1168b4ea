#pragma once
// The data file of the 2D and PDF417 pages: read whole, and the status text after opening.
#include <QString>

#include <string>

class QWidget;

namespace quorbin {

// Asks for a file in the program's folder and reads it; empty name when cancelled. A file longer
// than maxLength raises EError naming the field that limits it.
struct TDataFile {
    QString Name;
    std::string Data;
};
TDataFile OpenDataFile(QWidget* parent, std::size_t maxLength = std::string::npos);

// "Файл открыт, длина %d байт".
QString OpenedStatus(std::size_t length);

} // namespace quorbin
