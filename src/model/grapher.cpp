// The shared context's one helper: a function slot by a real index.
#include "model/grapher.h"

#include <cmath>

namespace pelmorvian {

const FunctionSlot& slot(const GrapherState& state, float index) {
  const float n = std::nearbyint(index);
  return state.functions[n == 2 ? 2 : (n == 0 ? 0 : 1)];
}

FunctionSlot& slot(GrapherState& state, float index) {
  return const_cast<FunctionSlot&>(slot(static_cast<const GrapherState&>(state), index));
}

}  // namespace pelmorvian
