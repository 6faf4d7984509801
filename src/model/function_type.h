// The six function types and their names, parsed once where a dialog accepts one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelmorvian {

enum class FunctionType : std::uint8_t { kNone, kSin, kCos, kTan, kCsc, kSec, kCot };

struct FunctionTypeName {
  FunctionType type;
  std::string_view name;
};

inline constexpr std::array<FunctionTypeName, 6> kFunctionTypeNames = {{
    {FunctionType::kSin, "SIN"},
    {FunctionType::kCos, "COS"},
    {FunctionType::kTan, "TAN"},
    {FunctionType::kCsc, "CSC"},
    {FunctionType::kSec, "SEC"},
    {FunctionType::kCot, "COT"},
}};

// The type an upper-case name stands for, or nothing.
constexpr std::optional<FunctionType> parseFunctionType(std::string_view name) {
  for (const FunctionTypeName& t : kFunctionTypeNames) {
    if (t.name == name) return t.type;
  }
  return std::nullopt;
}

// "SIN" to "COT"; the empty text for a slot not defined.
constexpr std::string_view functionTypeName(FunctionType type) {
  for (const FunctionTypeName& t : kFunctionTypeNames) {
    if (t.type == type) return t.name;
  }
  return {};
}

}  // namespace pelmorvian
