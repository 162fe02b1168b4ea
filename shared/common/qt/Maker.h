#pragma once
// The maker's details that the about boxes show and the support links use.
#include <QPixmap>
#include <QString>

namespace common {

inline constexpr char kMakerWebSite[] = "https://www.lorvik.example/";
inline constexpr char kMakerSupportMail[] = "support@lorvik.example";

// The company line with the year.
QString MakerCompanyLine();
// The postal address and the telephone, one per line.
QString MakerAddress();
// The logo, drawn at the given size so that no image file has to travel with the programs.
QPixmap MakerLogo(int size);

} // namespace common
