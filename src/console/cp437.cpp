// UTF-8 output of code page 437 codes.
#include "console/cp437.h"

namespace pelmorvian::cp437 {

// Turns screen codes into UTF-8: toUtf8 looks a code up in kToUnicode, and appendUtf8 adds the
// bytes encodeUtf8 picks by range.
std::size_t encodeUtf8(char32_t cp, char* out) noexcept {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  // U+263A, code 1, becomes E2 98 BA here.
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

void appendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  // The bytes carry no terminator, so the returned count sets the length.
  out.append(bytes, encodeUtf8(cp, bytes));
}

std::string toUtf8(std::uint8_t code) {
  std::string out;
  // Code 0 maps to U+0000, which would embed a zero byte; its blank becomes a space.
  appendUtf8(out, code == 0 ? U' ' : kToUnicode[code]);
  return out;
}

}  // namespace pelmorvian::cp437
