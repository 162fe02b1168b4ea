/*
 * Keeps the single settings record behind a mutex; readers get a copy, so a later set never
 * changes a copy already taken.
 */
#include "ServerParams.h"

#include <mutex>

namespace halvex {

namespace {

std::mutex gParamsCS;
TServerParams gParams;

} // namespace

TServerParams GetServerParams()
{
    std::lock_guard lock(gParamsCS);
    return gParams;
}

void SetServerParams(const TServerParams& params)
{
    std::lock_guard lock(gParamsCS);
    gParams = params;
}

} // namespace halvex
