// The graph rectangle as start-up sets it, for the tests of the plot's arithmetic.
#pragma once

#include "core/run_grapher.h"

namespace pelmorvian::testing {

inline GraphArea startGraphArea() {
  GrapherState st;
  initialiseState(st);
  return st.graphArea;
}

}  // namespace pelmorvian::testing
