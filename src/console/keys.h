// Keys as the backends deliver them: nothing, an ordinary character, or an extended key.
#pragma once

#include <cstdint>
#include <string>

namespace pelmorvian {

// Scan codes of the extended keys the program knows.
enum class ScanCode : std::uint8_t {
  kF1 = 59,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kHome = 71,
  kUp = 72,
  kPageUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPageDown = 81,
  kInsert = 82,
  kDelete = 83,
};

// Function key n, 1 to 10.
constexpr ScanCode functionKey(int n) { return static_cast<ScanCode>(static_cast<int>(ScanCode::kF1) + n - 1); }

// F1 to F10.
constexpr bool isFunctionKey(ScanCode s) { return s >= ScanCode::kF1 && s <= ScanCode::kF10; }

inline constexpr char kEnterChar = 13;
inline constexpr char kEscChar = 27;
inline constexpr char kBackspaceChar = 8;

struct Key {
  enum class Kind : std::uint8_t { kNone, kChar, kExtended };
  Kind kind = Kind::kNone;
  std::uint8_t code = 0;  // the character (code page 437), or the scan code

  static constexpr Key character(char c) { return {Kind::kChar, static_cast<std::uint8_t>(c)}; }
  static constexpr Key extended(ScanCode s) { return {Kind::kExtended, static_cast<std::uint8_t>(s)}; }

  constexpr bool isNone() const { return kind == Kind::kNone; }
  constexpr bool isChar() const { return kind == Kind::kChar; }
  constexpr bool isChar(char c) const { return kind == Kind::kChar && code == static_cast<std::uint8_t>(c); }
  constexpr bool isExtended() const { return kind == Kind::kExtended; }
  constexpr bool is(ScanCode s) const { return kind == Kind::kExtended && code == static_cast<std::uint8_t>(s); }
  constexpr ScanCode scanCode() const { return static_cast<ScanCode>(code); }
  constexpr char asChar() const { return static_cast<char>(code); }

  // The key as a text: "" for none, one character, or a zero character and the scan code.
  std::string text() const {
    switch (kind) {
      case Kind::kChar:
        return std::string(1, asChar());
      case Kind::kExtended:
        return std::string{'\0', asChar()};
      case Kind::kNone:
        break;
    }
    return {};
  }

  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// Whether a key held down comes again as the keyboard repeats it: arrows, Backspace and characters
// do; Enter, Esc and the function keys, which answer or start a command, come once.
constexpr bool repeatsWhenHeld(Key k) {
  if (k.isExtended()) return !isFunctionKey(k.scanCode());
  return !k.isChar(kEnterChar) && !k.isChar(kEscChar);
}

}  // namespace pelmorvian
