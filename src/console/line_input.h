// LineInput: a prompted line read at the cursor, split into a text or reals, or asked again.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "console/keyboard.h"
#include "console/screen.h"

namespace pelmorvian {

enum class InputTarget { kText, kReal };
using InputValue = std::variant<std::string, float>;

inline constexpr std::size_t kMaxLineLength = 255;

// The values of a typed line for those targets, or nothing when it must be typed again:
// a wrong count of items, a real item that is not wholly a number, or one beyond a single.
std::optional<std::vector<InputValue>> parseInputLine(std::string_view line, std::span<const InputTarget> targets);

class LineInput {
 public:
  LineInput(Screen& screen, Keyboard& keyboard) : screen_(screen), keyboard_(keyboard) {}

  std::string inputText(std::string_view prompt);
  float inputReal(std::string_view prompt);
  std::pair<float, float> inputTwoReals(std::string_view prompt);

  // Prints the prompt and "? ", reads a line, and repeats with "Redo from start" until it fits.
  std::vector<InputValue> input(std::string_view prompt, std::span<const InputTarget> targets);

 private:
  std::string readLine();

  Screen& screen_;
  Keyboard& keyboard_;
};

}  // namespace pelmorvian
