#pragma once
// Where the wizard keeps its settings, and the error log's pass string among them.
#include <QString>

#include <string>

namespace nimbar {

// The wizard's registry key; the login values of the account pages live there too.
inline const QString kNimbarKeyPath = QStringLiteral("Software\\Lorvik\\Nimbar");

// The pass string the log was always encrypted with, so logs stay readable by support.
inline constexpr char kDefaultLogPassString[] = "4kvprew62-9tmo3Zqelfy_8bnuHrwsak5Jdcxtog.170!";

// The value "LogPassString" of the wizard's key, the default when it is absent, as ANSI bytes.
// A value of another type raises common::ERegistryException.
std::string LogPassString();

} // namespace nimbar
