// What a screen reader is told of the screen: the message area's new lines and the side panel.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/framebuffer.h"

namespace pelmorvian {

// The four rows of the message area as text, read back from the pixels: blanks at the ends
// dropped and runs of blanks made one.
std::array<std::string, 4> messageLines(const Framebuffer& fb);

// The lines of the message area that have not been said yet.
class MessageAreaNews {
 public:
  // When the program waits for a key: the non-blank lines that differ from what was last said at
  // their place (a line that only scrolled up is not new; on a line that grew, only what it grew
  // by), in screen order. After an answer that changed nothing more, the question was asked again
  // at the same place: it is said again.
  std::vector<std::string> asked(const Framebuffer& fb);
  // When Enter takes an answer: the same, which is the answer as typed.
  std::vector<std::string> answered(const Framebuffer& fb);

 private:
  std::vector<std::string> take(const Framebuffer& fb);

  std::array<std::string, 4> said_;
  std::string question_;
  bool answered_ = false;
};

// The side panel in sentences: each function listed there with its type, amplitude, period and
// shifts under the panel's own labels, then density, connection, summation and link.
std::string describeSidePanel(const Framebuffer& fb);

}  // namespace pelmorvian
