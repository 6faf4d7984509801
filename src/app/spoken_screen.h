// What a screen reader is told of the screen: the message area's new lines and the side panel.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/framebuffer.h"

namespace pelmorvian {

// Rows of cells as text, read back from the pixels: blanks at the ends dropped and runs of blanks
// made one. A row is read again only when its pixels changed since it was last read.
class RowTexts {
 public:
  // A row of the screen, 1 to 30.
  const std::string& read(const Framebuffer& fb, int row, int firstColumn, int lastColumn);
  // From now on, until the next call, only these rows (bit r - 1 for row r) may differ from what
  // was last read: the others are not looked at again.
  void since(std::uint32_t changedRows) {
    told_ = true;
    trusted_ = ~changedRows;
  }

 private:
  struct Row {
    int firstColumn = 0;
    int lastColumn = 0;
    std::vector<std::uint8_t> pixels;
    std::string text;
  };
  std::array<Row, kTextRows> rows_;  // row 1 first
  std::vector<std::uint8_t> scratch_;
  bool told_ = false;          // since() was called: rows are then read only when they may have changed
  std::uint32_t trusted_ = 0;  // rows known to be as last read
};

// The four rows of the message area as text.
std::array<std::string, 4> messageLines(const Framebuffer& fb, RowTexts& rows);
std::array<std::string, 4> messageLines(const Framebuffer& fb);

// A line of the screen as it is said: the Enter key's glyph as "Enter", no runs of block or line
// drawing characters, blanks made one.
std::string spokenLine(std::string_view line);

// The lines of the message area that have not been said yet.
class MessageAreaNews {
 public:
  // When the program waits for a key: the non-blank lines that differ from what was last said at
  // their place (a line that only scrolled up is not new; on a line that grew, only what it grew
  // by), in screen order, as spokenLine says them. After an answer that changed nothing more, or
  // only blanked itself, the question was asked again at the same place: "not accepted, asked
  // again". The density adjuster's bar and a change of its value are "density N"; the function
  // chooser says which function is selected, in white, whenever that changes. The command bar is
  // read the first time and only named, "command bar", each time it comes back.
  std::vector<std::string> asked(const Framebuffer& fb);
  // When Enter takes an answer: the same, which is the answer as typed (over a refused answer on
  // its line, the words from the first that changed).
  std::vector<std::string> answered(const Framebuffer& fb);
  // The message area's four lines as they stand, read with the rows the news reads.
  std::array<std::string, 4> lines(const Framebuffer& fb) { return messageLines(fb, rows_); }
  RowTexts& rows() { return rows_; }

 private:
  std::vector<std::string> take(const Framebuffer& fb, bool answering);

  RowTexts rows_;
  std::array<std::string, 4> said_;
  std::string question_;
  bool answered_ = false;
  bool commandBarSaid_ = false;
  int chosen_ = 0;  // the function the chooser was last said to select; 0 when it is not shown
};

// The side panel in sentences: each function listed there with its type, amplitude, period and
// shifts under the panel's own labels, then density, connection, summation and link.
std::string describeSidePanel(const Framebuffer& fb, RowTexts& rows);
std::string describeSidePanel(const Framebuffer& fb);

}  // namespace pelmorvian
