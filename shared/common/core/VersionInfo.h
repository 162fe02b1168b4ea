#pragma once
// The units that know the version helpers under this name get the very same functions.
#include "untVInfo.h"
