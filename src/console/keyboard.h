// Keyboard: keys as texts, "" for none, one character, or a zero character and the scan code.
#pragma once

#include <string>

#include "console/platform.h"

namespace pelmorvian {

namespace key {
inline constexpr char kEnter = 13;
inline constexpr char kEsc = 27;
inline constexpr char kBackspace = 8;
inline constexpr int kF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPageUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPageDown = 81;
inline constexpr int kInsert = 82;
inline constexpr int kDelete = 83;

inline std::string extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
inline bool isExtended(const std::string& k) { return k.size() == 2; }
inline int scanCode(const std::string& k) { return static_cast<unsigned char>(k[1]); }
inline bool isChar(const std::string& k, char c) { return k.size() == 1 && k[0] == c; }
}  // namespace key

class Keyboard {
 public:
  explicit Keyboard(Platform& platform) : platform_(platform) {}
  // Never waits.
  std::string poll() { return platform_.pollKey(); }
  // Where the program would poll again and again: presents and sleeps until a key comes.
  std::string wait() { return platform_.waitKey(); }
  // Waits until Esc comes; every other key is read and dropped.
  void waitForEsc() {
    while (!key::isChar(wait(), key::kEsc)) {
    }
  }
  // Waits for an extended key; ordinary keys are dropped.
  std::string waitForExtended() {
    for (;;) {
      std::string k = wait();
      if (key::isExtended(k)) return k;
    }
  }
  // Waits for Enter or an extended key; other ordinary keys are dropped.
  std::string waitForEnterOrExtended() {
    for (;;) {
      std::string k = wait();
      if (key::isChar(k, key::kEnter) || key::isExtended(k)) return k;
    }
  }

 private:
  Platform& platform_;
};

}  // namespace pelmorvian
