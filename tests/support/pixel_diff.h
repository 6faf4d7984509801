// Two screens compared pixel by pixel: how many pixels differ and where the first one is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include <gtest/gtest.h>

#include "console/framebuffer.h"

namespace pelmorvian::testing {

// Pixels a comparison leaves out, by position.
using PixelFilter = std::function<bool(int x, int y)>;

// Screens of kScreenWidth columns, row by row; attribute numbers as pixels.
inline ::testing::AssertionResult samePixels(std::span<const std::uint8_t> expected,
                                             std::span<const std::uint8_t> actual, const PixelFilter& skip = {}) {
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure() << "the screens have " << expected.size() << " and " << actual.size()
                                         << " pixels";
  }
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const int x = static_cast<int>(i % kScreenWidth);
    const int y = static_cast<int>(i / kScreenWidth);
    if (expected[i] == actual[i] || (skip && skip(x, y))) continue;
    if (differing++ == 0) first = i;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixel" << (differing == 1 ? "" : "s")
                                       << " differ; the first at " << first % kScreenWidth << ","
                                       << first / kScreenWidth << " is " << static_cast<int>(actual[first]) << " where "
                                       << static_cast<int>(expected[first]) << " was expected";
}

inline ::testing::AssertionResult samePixels(const Framebuffer& expected, const Framebuffer& actual,
                                             const PixelFilter& skip = {}) {
  return samePixels(expected.pixels, actual.pixels, skip);
}

}  // namespace pelmorvian::testing
