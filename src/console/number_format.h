// The one format in which the screen shows reals: sign or blank, up to 7 digits, one blank.
#pragma once

#include <string>

namespace pelmorvian {

// 1 -> " 1 ", 0.5 -> " .5 ", -2.5 -> "-2.5 ", 1e8 -> " 1E+08 ".
std::string formatNumber(float value);

}  // namespace pelmorvian
