#pragma once
// Qt forms of the core's text conversions: device byte strings (Windows-1251, one character per
// byte) to and from QString, and the translated resource strings as QString.
#include "Cp1251.h"
#include "LangUtils.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace common {

QString Cp1251ToQString(QByteArrayView bytes);
// Characters the code page lacks become '?'.
QByteArray QStringToCp1251(QStringView text);

// GetRes as a QString (GetRes itself gives UTF-8); extracted for the catalogues like GetRes.
QString GetResQ(const char* text);

} // namespace common
