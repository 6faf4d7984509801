// GrapherState: everything the grapher remembers from one command to the next.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "model/function_type.h"

namespace pelmorvian {

struct FunctionSlot {
  FunctionType type = FunctionType::kNone;  // kNone: not defined
  float amplitude = 0;
  float period = 0;
  float hShift = 0;
  float vShift = 0;
  friend bool operator==(const FunctionSlot&, const FunctionSlot&) = default;
};

struct GraphArea {
  float left = 0;
  float right = 0;
  float top = 0;
  float bottom = 0;
  float centreX = 0;
  float centreY = 0;
};

// One entry per sample at the highest density: 10 x 1440 + 1.
inline constexpr std::size_t kPrimarySampleCount = 14401;

// Every number the grapher keeps is a single, as it stores every real; the flags (0 or 1) and the
// function's number are reals like the rest.
struct GrapherState {
  std::array<FunctionSlot, 3> functions;  // 1 primary, 2 secondary; 0 is never used
  float currentFunction = 1;
  float colorSet = 0;
  float density = 1;
  float summation = 0;
  float connection = 0;
  float link = 0;
  std::vector<float> primarySamples;  // sized once at start-up, never resized
  GraphArea graphArea;
};

inline bool isDefined(const FunctionSlot& f) { return f.type != FunctionType::kNone; }

}  // namespace pelmorvian
