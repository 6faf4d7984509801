// Escaping text for a terminal.
#include "console/terminal_text.h"

#include <cstddef>
#include <cstdio>
#include <new>
#include <string>

namespace pelmorvian {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text[at] (a lead byte of 0x80 or more), or 0.
// Overlong forms, surrogates and code points past U+10FFFF are not well formed.
std::size_t sequenceAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the second byte's range, which excludes the forms above
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!isContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  return length;
}

void appendHex(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

// The short name of an ASCII control character, or 0 for one shown in hex.
char shortName(unsigned char byte) {
  switch (byte) {
    case 0x00:
      return '0';
    case 0x07:
      return 'a';
    case 0x08:
      return 'b';
    case 0x09:
      return 't';
    case 0x0A:
      return 'n';
    case 0x0B:
      return 'v';
    case 0x0C:
      return 'f';
    case 0x0D:
      return 'r';
    case 0x1B:
      return 'e';
    default:
      return 0;
  }
}

// The length of the printable character at bytes[at], or 0 for a byte a terminal could act on:
// a control character (C0, DEL, C1 raw or encoded) or one that is not UTF-8.
std::size_t printableAt(std::string_view bytes, std::size_t at) {
  const auto byte = static_cast<unsigned char>(bytes[at]);
  if (byte < 0x20 || byte == 0x7F) return 0;
  if (byte < 0x80) return 1;
  const std::size_t length = sequenceAt(bytes, at);
  // U+0080..U+009F, the C1 controls, are C2 80..C2 9F.
  const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(bytes[at + 1]) <= 0x9F;
  return c1 ? 0 : length;
}

}  // namespace

std::string escapedForTerminal(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (const std::size_t length = printableAt(bytes, i)) {
      if (byte == '\\') {
        out += "\\\\";
      } else {
        out.append(bytes.substr(i, length));
      }
      i += length;
      continue;
    }
    if (const char name = shortName(byte)) {
      out += '\\';
      out += name;
    } else {
      appendHex(out, byte);
    }
    ++i;
  }
  return out;
}

bool isPrintable(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = printableAt(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void report(std::string_view message) noexcept {
  static constexpr std::string_view kName = "pelmorvian-grapher: ";
  try {
    const std::string shown = escapedForTerminal(message);
    std::string line;
    line.reserve(kName.size() + shown.size() + 1);
    line.append(kName).append(shown) += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
  } catch (const std::bad_alloc&) {
    // Without memory for the line, that is the fault to tell.
    static constexpr std::string_view kOutOfMemory = "pelmorvian-grapher: out of memory\n";
    std::fwrite(kOutOfMemory.data(), 1, kOutOfMemory.size(), stderr);
  }
}

}  // namespace pelmorvian
