// The screen's text for a screen reader, read back from the pixels so that it is what is shown.
#include "backends/web/spoken_screen.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "backends/output/screen_text.h"
#include "console/cp437.h"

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
  copyCells(fb, row, firstColumn, lastColumn, scratch_);
  Row& r = rows_[static_cast<std::size_t>(row - 1)];
  if (r.firstColumn != firstColumn || r.lastColumn != lastColumn || r.pixels != scratch_) {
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

std::vector<std::string> MessageAreaNews::take(const Framebuffer& fb) {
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
  std::vector<std::string> news;
  for (std::size_t r = 0; r < kRows; ++r) {
    const std::string& before = r + shift < kRows ? said_[r + shift] : std::string();
    if (now[r].empty() || now[r] == before) continue;
    // A question asked on the line of the answer before it: only the question is new.
    if (!before.empty() && now[r].size() > before.size() + 1 && now[r].compare(0, before.size(), before) == 0 &&
        now[r][before.size()] == ' ') {
      news.push_back(now[r].substr(before.size() + 1));
    } else {
      news.push_back(now[r]);
    }
  }
  said_ = now;
  return news;
}

std::vector<std::string> MessageAreaNews::asked(const Framebuffer& fb) {
  std::vector<std::string> news = take(fb);
  if (!news.empty()) {
    question_ = news.back();
  } else if (answered_ && !question_.empty()) {
    news.push_back(question_);
  }
  answered_ = false;
  return news;
}

std::vector<std::string> MessageAreaNews::answered(const Framebuffer& fb) {
  std::vector<std::string> news = take(fb);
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
