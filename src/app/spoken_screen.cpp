// The screen's text for a screen reader, read back from the pixels so that it is what is shown.
#include "app/spoken_screen.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include "backends/output/screen_text.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "panels/command_bar.h"

namespace pelmorvian {
namespace {

// The message area: rows 26 to 29, columns 1 to 56. The side panel: columns 1 to 10.
constexpr int kMessageTop = 26;
constexpr int kMessageWidth = 56;
constexpr int kPanelWidth = 10;

// Cells of a row as text; a cell that is no single glyph reads as a blank. Made in a buffer of its
// own: on the page every call that may fail inside a function with something to clean up is a trip
// out of WebAssembly and back, which cost more than the reading.
std::string rowText(const Framebuffer& fb, int row, int firstColumn, int lastColumn) {
  std::array<char, (kTextColumns + 1) * 4> text;  // a glyph is at most 3 bytes, with a blank before it
  std::size_t size = 0;
  bool blank = false;
  for (int column = firstColumn; column <= lastColumn; ++column) {
    const CellGlyph cell = glyphAt(fb, row, column);
    if (cell.kind != CellGlyph::Kind::kGlyph) {
      blank = true;
      continue;
    }
    if (blank && size > 0) text[size++] = ' ';
    blank = false;
    size += cp437::encodeUtf8(cp437::kToUnicode[cell.code], text.data() + size);
  }
  return std::string(text.data(), size);
}

// The pixels of a row's cells, row after row.
void copyCells(const Framebuffer& fb, int row, int firstColumn, int lastColumn, std::vector<std::uint8_t>& out) {
  const auto width = static_cast<std::size_t>(lastColumn - firstColumn + 1) * kCellWidth;
  out.resize(width * kCellHeight);
  for (int dy = 0; dy < kCellHeight; ++dy) {
    const std::size_t start = static_cast<std::size_t>((row - 1) * kCellHeight + dy) * kScreenWidth +
                              static_cast<std::size_t>(firstColumn - 1) * kCellWidth;
    std::copy_n(fb.pixels.begin() + static_cast<std::ptrdiff_t>(start), width,
                out.begin() + static_cast<std::ptrdiff_t>(width * static_cast<std::size_t>(dy)));
  }
}

}  // namespace

const std::string& RowTexts::read(const Framebuffer& fb, int row, int firstColumn, int lastColumn) {
  Row& r = rows_[static_cast<std::size_t>(row - 1)];
  const std::uint32_t bit = std::uint32_t{1} << (row - 1);
  const bool same = r.firstColumn == firstColumn && r.lastColumn == lastColumn;
  if (told_ && same && (trusted_ & bit) != 0) return r.text;
  if (told_) trusted_ |= bit;  // read now, it stays so until the screen changes
  copyCells(fb, row, firstColumn, lastColumn, scratch_);
  if (!same || r.pixels != scratch_) {
    r.firstColumn = firstColumn;
    r.lastColumn = lastColumn;
    r.pixels.swap(scratch_);
    r.text = rowText(fb, row, firstColumn, lastColumn);
  }
  return r.text;
}

namespace {

std::string panelRow(const Framebuffer& fb, RowTexts& rows, int row) { return rows.read(fb, row, 1, kPanelWidth); }

// "label value", or the label alone when the value is blank.
std::string labelled(const std::string& label, const std::string& value) {
  return value.empty() ? label : label + " " + value;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

}  // namespace

std::array<std::string, 4> messageLines(const Framebuffer& fb, RowTexts& rows) {
  std::array<std::string, 4> lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i] = rows.read(fb, kMessageTop + static_cast<int>(i), 1, kMessageWidth);
  }
  return lines;
}

std::array<std::string, 4> messageLines(const Framebuffer& fb) {
  RowTexts rows;
  return messageLines(fb, rows);
}

std::string spokenLine(std::string_view line) {
  constexpr std::string_view kEnterGlyph = "\u25C4\u2500\u2518";  // ◄─┘
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < line.size();) {
    if (line.substr(i, kEnterGlyph.size()) == kEnterGlyph) {
      if (blank && !out.empty()) out += ' ';
      blank = false;
      out += "Enter";
      i += kEnterGlyph.size();
      continue;
    }
    // Box drawing and blocks, U+2500 to U+259F: E2 94 80 to E2 96 9F in UTF-8.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(line[k]); };
    if (i + 2 < line.size() && byte(i) == 0xE2 &&
        (byte(i + 1) == 0x94 || byte(i + 1) == 0x95 || (byte(i + 1) == 0x96 && byte(i + 2) <= 0x9F))) {
      blank = true;
      i += 3;
      continue;
    }
    if (line[i] == ' ') {
      blank = true;
      ++i;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += line[i++];
  }
  return out;
}

namespace {

constexpr std::string_view kDensityLine = "TO CHANGE DOT DENSITY, ";
constexpr std::string_view kChooserLine = "USE ARROWS TO CHOOSE FUNCTION";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The message area as the command bar leaves it, read from the command bar drawn on a screen of
// its own.
const std::array<std::string, 4>& commandBarLines() {
  static const std::array<std::string, 4> lines = [] {
    const auto screen = std::make_unique<Screen>();
    screen->open();
    showCommandBar(*screen);
    return messageLines(screen->framebuffer());
  }();
  return lines;
}

// The function the chooser shows in white: its digits stand in row 28, columns 41 and 51.
int chosenFunction(const Framebuffer& fb) {
  constexpr int kWhite = 15;
  if (glyphAt(fb, 28, 41).attribute == kWhite) return 1;
  if (glyphAt(fb, 28, 51).attribute == kWhite) return 2;
  return 0;
}

// Where the word in which `now` first differs from `before` begins; 0 when they differ in the first
// word, or `now` holds nothing `before` does not.
std::size_t changedWord(const std::string& before, const std::string& now) {
  const std::size_t common =
      static_cast<std::size_t>(std::mismatch(now.begin(), now.end(), before.begin(), before.end()).first - now.begin());
  if (common == now.size()) return 0;
  const std::size_t blank = now.rfind(' ', common == 0 ? 0 : common - 1);
  return blank == std::string::npos || common == 0 ? 0 : blank + 1;
}

}  // namespace

std::vector<std::string> MessageAreaNews::take(const Framebuffer& fb, bool answering) {
  const std::array<std::string, 4> now = messageLines(fb, rows_);
  constexpr std::size_t kRows = 4;
  // A line end on the last rows scrolls the area: what was said moved up by `shift` rows.
  std::size_t shift = 0;
  for (std::size_t k = kRows - 1; k > 0 && shift == 0; --k) {
    bool same = true;
    bool any = false;
    for (std::size_t r = 0; r + k < kRows; ++r) {
      same = same && now[r] == said_[r + k];
      any = any || !now[r].empty();
    }
    if (same && any) shift = k;
  }
  // The density adjuster's value, said for its bar.
  std::string density;
  for (const std::string& line : now) {
    if (startsWith(line, kDensityLine)) density = "density " + line.substr(kDensityLine.size());
  }
  std::vector<std::string> news;
  const auto say = [&news](const std::string& line) {
    if (std::string spoken = spokenLine(line); !spoken.empty()) news.push_back(std::move(spoken));
  };
  for (std::size_t r = 0; r < kRows; ++r) {
    const std::string& before = r + shift < kRows ? said_[r + shift] : std::string();
    if (now[r].empty() || now[r] == before) continue;
    if (!answering && answered_ && before.size() > now[r].size() + 1 && before.compare(0, now[r].size(), now[r]) == 0 &&
        before[now[r].size()] == ' ') {
      continue;  // the answer just taken was blanked on its line: nothing new there
    }
    if (startsWith(now[r], kDensityLine) && startsWith(before, kDensityLine)) {
      news.push_back(density);  // an arrow changed the value
    } else if (!before.empty() && now[r].size() > before.size() + 1 && now[r].compare(0, before.size(), before) == 0 &&
               now[r][before.size()] == ' ') {
      // A question asked on the line of the answer before it: only the question is new.
      say(now[r].substr(before.size() + 1));
    } else if (const std::size_t from = changedWord(before, now[r]); answering && from > 0) {
      // An answer typed over a refused one: the words from the first that changed.
      say(now[r].substr(from));
    } else if (!density.empty() && now[r].find("\u2588") != std::string::npos) {
      say(now[r] + " " + density);
    } else {
      say(now[r]);
    }
  }
  said_ = now;
  // The command bar is read once; when it comes back it is only named.
  if (!news.empty() && now == commandBarLines()) {
    if (commandBarSaid_) news = {"command bar"};
    commandBarSaid_ = true;
  }
  // The chooser's choice is only its colours.
  const bool choosing = std::find(now.begin(), now.end(), kChooserLine) != now.end();
  const int chosen = choosing ? chosenFunction(fb) : 0;
  if (chosen != 0 && chosen != chosen_) news.push_back("function " + std::to_string(chosen) + " selected");
  chosen_ = chosen;
  return news;
}

std::vector<std::string> MessageAreaNews::asked(const Framebuffer& fb) {
  std::vector<std::string> news = take(fb, false);
  if (!news.empty()) {
    question_ = news.back();
  } else if (answered_ && !question_.empty()) {
    news.emplace_back("not accepted, asked again");
  }
  answered_ = false;
  return news;
}

std::vector<std::string> MessageAreaNews::answered(const Framebuffer& fb) {
  std::vector<std::string> news = take(fb, true);
  answered_ = !news.empty();
  return news;
}

std::string describeSidePanel(const Framebuffer& fb) {
  RowTexts rows;
  return describeSidePanel(fb, rows);
}

std::string describeSidePanel(const Framebuffer& fb, RowTexts& rows) {
  // Each label's row; the values of the primary and the secondary are on the two rows under it.
  constexpr std::array<int, 5> kFunctionLabels = {2, 5, 8, 11, 14};
  std::vector<std::string> sentences;
  for (int slot = 1; slot <= 2; ++slot) {
    if (panelRow(fb, rows, kFunctionLabels[0] + slot).empty()) continue;
    std::vector<std::string> parts;
    parts.reserve(kFunctionLabels.size());
    for (const int label : kFunctionLabels)
      parts.push_back(labelled(panelRow(fb, rows, label), panelRow(fb, rows, label + slot)));
    sentences.push_back(joined(parts, ", ") + ".");
  }
  // Density, connection and summation have their value on the row under the label; the link
  // has it on the label's own row.
  const std::vector<std::string> options = {
      labelled(panelRow(fb, rows, 17), panelRow(fb, rows, 18)),
      labelled(panelRow(fb, rows, 19), panelRow(fb, rows, 20)),
      labelled(panelRow(fb, rows, 21), panelRow(fb, rows, 22)),
      panelRow(fb, rows, 23),
  };
  sentences.push_back(joined(options, ", ") + ".");
  return joined(sentences, " ");
}

}  // namespace pelmorvian
