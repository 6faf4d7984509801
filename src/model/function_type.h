// The six function types, their names (parsed once where a dialog accepts one) and their traits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelmorvian {

enum class FunctionType : std::uint8_t { kNone, kSin, kCos, kTan, kCsc, kSec, kCot };

// The function a type is, or is the reciprocal of.
enum class BaseFunction : std::uint8_t { kSine, kCosine, kTangent };

// Everything the program asks of a type but its formula (plot/curve_evaluation.cpp), in one row.
struct FunctionTypeTraits {
  FunctionType type;
  std::string_view name;  // as a dialog takes it
  BaseFunction base;
  bool reciprocal;  // 1 / base
  bool bounded;     // within -1 and 1
  // Degrees of one pole (the others lie 180 apart), or -1 without poles.
  int firstPole;
  // The sign of the base function's derivative: sin' = cos, cos' = -sin, tan' = 1 + tan^2.
  int derivativeSign;
};

// A seventh type is a row here, in the enumeration's order, and its formula.
inline constexpr std::array<FunctionTypeTraits, 6> kFunctionTypes = {{
    {FunctionType::kSin, "SIN", BaseFunction::kSine, false, true, -1, 1},
    {FunctionType::kCos, "COS", BaseFunction::kCosine, false, true, -1, -1},
    {FunctionType::kTan, "TAN", BaseFunction::kTangent, false, false, 90, 1},
    {FunctionType::kCsc, "CSC", BaseFunction::kSine, true, false, 0, 1},
    {FunctionType::kSec, "SEC", BaseFunction::kCosine, true, false, 90, -1},
    {FunctionType::kCot, "COT", BaseFunction::kTangent, true, false, 0, 1},
}};

constexpr bool rowsInOrder() {
  for (std::size_t i = 0; i < kFunctionTypes.size(); ++i) {
    if (static_cast<std::size_t>(kFunctionTypes[i].type) != i + 1) return false;
  }
  return true;
}
static_assert(rowsInOrder(), "kFunctionTypes holds a row for each type, in the enumeration's order");

// The row of a defined type, null for kNone. Every type is named here, so that one without a row
// does not compile (-Werror=switch).
constexpr const FunctionTypeTraits* traitsOf(FunctionType type) {
  switch (type) {
    case FunctionType::kNone:
      return nullptr;
    case FunctionType::kSin:
    case FunctionType::kCos:
    case FunctionType::kTan:
    case FunctionType::kCsc:
    case FunctionType::kSec:
    case FunctionType::kCot:
      return &kFunctionTypes[static_cast<std::size_t>(type) - 1];
  }
  return nullptr;
}

// The type an upper-case name stands for, or nothing.
constexpr std::optional<FunctionType> parseFunctionType(std::string_view name) {
  for (const FunctionTypeTraits& t : kFunctionTypes) {
    if (t.name == name) return t.type;
  }
  return std::nullopt;
}

// "SIN" to "COT"; the empty text for a slot not defined.
constexpr std::string_view functionTypeName(FunctionType type) {
  const FunctionTypeTraits* t = traitsOf(type);
  return t ? t->name : std::string_view{};
}

}  // namespace pelmorvian
