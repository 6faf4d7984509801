// LineInput: a prompted line read at the cursor, split into a text or reals, or asked again.
#pragma once

#include <cstdint>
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

// Whether the text is wholly a decimal number as a real item is written (sign, digits, point,
// exponent), of whatever size.
bool isDecimalNumber(std::string_view text);

class LineInput {
 public:
  LineInput(Screen& screen, Keyboard& keyboard) : screen_(screen), keyboard_(keyboard) {}

  std::string inputText(std::string_view prompt);
  float inputReal(std::string_view prompt);
  std::pair<float, float> inputTwoReals(std::string_view prompt);

  // Prints the prompt and "? ", reads a line, and repeats with "Redo from start" until it fits.
  std::vector<InputValue> input(std::string_view prompt, std::span<const InputTarget> targets);

  // Blanks the cells the last input wrote, where they stand now: each prompt with its "? ", what
  // was typed, and any "Redo from start". Nothing else on their rows is touched.
  void blankLastInput();
  // The caller's test refused the answer just read: as blankLastInput, and whoever watches the
  // run is told.
  void refuseLast();

 private:
  struct Cell {
    int row, column;
    std::uint64_t scrolls;  // the screen's scroll count when it was written
  };

  std::string readLine();
  // As Screen::print, keeping the cells written.
  void show(std::string_view text);
  void keep(std::pair<int, int> cell) { cells_.push_back({cell.first, cell.second, screen_.scrollCount()}); }

  Screen& screen_;
  Keyboard& keyboard_;
  std::vector<Cell> cells_;  // of the input under way, or the last one
};

}  // namespace pelmorvian
