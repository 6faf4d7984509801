// libFuzzer target: the line-input parser, for each kind of targets the dialogs ask for.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/line_input.h"

// Gives the same bytes to parseInputLine once for each list of targets and traps when an accepted
// line yields more or fewer values than it has targets. A refused line is a valid outcome.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pelmorvian::InputTarget;
  static constexpr InputTarget kText[] = {InputTarget::kText};
  static constexpr InputTarget kReal[] = {InputTarget::kReal};
  static constexpr InputTarget kTwo[] = {InputTarget::kReal, InputTarget::kReal};
  // The length travels with the view, so zero bytes inside the input reach the parser too.
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  for (const auto targets :
       {std::span<const InputTarget>(kText), std::span<const InputTarget>(kReal), std::span<const InputTarget>(kTwo)}) {
    const auto values = pelmorvian::parseInputLine(line, targets);
    if (values && values->size() != targets.size()) __builtin_trap();
  }
  return 0;
}
