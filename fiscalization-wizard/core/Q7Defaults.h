#pragma once
// The chain's fixed values: the tax authority's site and the chain's sender address, written into
// the registration report file and offered on the registration values page.
namespace pellingo {

inline constexpr const char* kQ7TaxOfficeSite = "www.nalog.gov.ru";
inline constexpr const char* kQ7SenderEmail = "kkt@q7.example";

} // namespace pellingo
