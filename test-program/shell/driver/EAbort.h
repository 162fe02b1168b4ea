#pragma once
// The silent abort of a page handler: Check throws it for a non-zero result code, and the page
// operation catches it without a message (the result panel already shows the code). It is the
// suite's one silent abort, so the application's error handler keeps quiet about it as well.
#include "EError.h"

namespace quorbin {

using EAbort = common::EAbort;

} // namespace quorbin
