// How failures print the program's own values: tones and script keys as words, not bytes.
#pragma once

#include <ostream>

#include "backends/common/key_script.h"
#include "backends/headless/headless_platform.h"
#include "console/keys.h"

// gtest finds these by the types' namespace.
namespace pelmorvian {

inline void PrintTo(const Tone& t, std::ostream* os) { *os << "{" << t.frequency << " Hz, " << t.ticks << " ticks}"; }

inline void PrintTo(const Key& k, std::ostream* os) {
  switch (k.kind) {
    case Key::Kind::kChar:
      *os << "character " << static_cast<int>(k.code);
      break;
    case Key::Kind::kExtended:
      *os << "extended " << static_cast<int>(k.code);
      break;
    case Key::Kind::kNone:
      *os << "no key";
      break;
  }
}

inline void PrintTo(const ScriptKey& k, std::ostream* os) {
  PrintTo(k.key, os);
  if (k.after > 0) *os << " after " << k.after;
}

}  // namespace pelmorvian
