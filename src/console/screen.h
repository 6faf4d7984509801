// The one display: 640x480 attribute pixels, 16 palette colours, an 80x30 text grid over them.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/framebuffer.h"

namespace pelmorvian {

// The cells a line end on row 29 scrolls: rows firstRow to 29, columns firstColumn to lastColumn.
struct ScrollArea {
  int firstRow = 1;
  int firstColumn = 1;
  int lastColumn = kTextColumns;
  friend bool operator==(const ScrollArea&, const ScrollArea&) = default;
};

// A coordinate that is a double already: it rounds in double as it is.
template <class T>
concept DoubleCoordinate = std::same_as<T, float> || std::same_as<T, double>;

// A rectangle of pixels kept to be put back later.
struct PixelBlock {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Rows, columns, attributes and counts are reals, as the program computes them: each rounds half
// to even and is range-checked (illegalFunctionCall). Coordinates are reals of any size.
class Screen {
 public:
  // All pixels attribute 0, default palette, cursor at row 1 column 1, text attribute 15,
  // and the whole width of rows 1 to 29 scrolling.
  void open();
  // Recolours every pixel of that attribute; components 0 to 63.
  void setPalette(double attribute, double red, double green, double blue);

  // Row 1-30, column 1-80; without a column the column stays.
  void locate(double row, std::optional<double> column = std::nullopt);
  void color(double attribute);
  // Texts are code page 437 bytes.
  void print(std::string_view text);
  void printLine(std::string_view text);
  void printNumber(float value, bool lineEnd);
  void tab(double column);
  void spaces(double count);
  void lineEnd();
  // locate, then print or printLine: text at an explicit place.
  void printAt(double row, double column, std::string_view text);
  void printLineAt(double row, double column, std::string_view text);
  // Rows 1 to 29 and all columns unless narrowed; row 30 never scrolls.
  void setScrollArea(const ScrollArea& area);
  const ScrollArea& scrollArea() const { return scrollArea_; }

  // Real coordinates round to the nearest pixel, ties to even; off-screen parts are skipped,
  // a shape with a NaN or infinite value draws nothing.
  // Long doubles that are doubles go on as doubles: they round to the same pixels, and a long
  // double passed on by value is an 80-bit store and reload on x86-64, slower than the drawing of a
  // dot. Floats and doubles skip the check, which on WebAssembly is long double arithmetic in software.
  template <DoubleCoordinate X1, DoubleCoordinate Y1, DoubleCoordinate X2, DoubleCoordinate Y2>
  void line(X1 x1, Y1 y1, X2 x2, Y2 y2, double attribute) {
    lineDouble(x1, y1, x2, y2, attribute);
  }
  void line(long double x1, long double y1, long double x2, long double y2, double attribute) {
    if (isDouble(x1) && isDouble(y1) && isDouble(x2) && isDouble(y2)) {
      lineDouble(static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(x2), static_cast<double>(y2),
                 attribute);
    } else {
      lineLongDouble(x1, y1, x2, y2, attribute);
    }
  }
  void box(long double x1, long double y1, long double x2, long double y2, double attribute);
  void fillBox(long double x1, long double y1, long double x2, long double y2, double attribute);
  template <DoubleCoordinate X, DoubleCoordinate Y>
  void pset(X x, Y y, double attribute) {
    psetDouble(x, y, attribute);
  }
  void pset(long double x, long double y, double attribute) {
    if (isDouble(x) && isDouble(y)) {
      psetDouble(static_cast<double>(x), static_cast<double>(y), attribute);
    } else {
      psetLongDouble(x, y, attribute);
    }
  }
  void circle(long double x, long double y, long double radius, double attribute);
  // Fills outward from the point up to pixels of the attribute, which it also fills with.
  void paint(long double x, long double y, double attribute);

  // A real coordinate as the drawing rounds it: the nearest whole number, ties to even, clamped to
  // [-kFarPixel, kFarPixel] (far off the screen either way); kNoPixel for NaN and infinities.
  // Inline and a plain int: a plot rounds three of them a sample.
  static constexpr int kFarPixel = 1 << 20;
  static constexpr int kNoPixel = -(1 << 30);
  static int pixelOf(double v) {
    // Adding 1.5 * 2^52 leaves no fraction bits: the sum rounds v to a whole number, ties to even.
    if (v > -kFarPixel && v < kFarPixel) return static_cast<int>((v + 0x1.8p52) - 0x1.8p52);
    if (!(v - v == 0)) return kNoPixel;  // NaN or an infinity
    return v < 0 ? -kFarPixel : kFarPixel;
  }
  static int pixelOf(long double v);
  // A real attribute as the drawing takes it; none where drawing with it ends the program.
  static std::optional<std::uint8_t> attributeOf(double attribute);
  // Rows firstRow to firstRow + count - 1 of column x at once, from pixels; all of them on the
  // screen. For drawing that builds a column elsewhere and writes each pixel once.
  void putColumn(int x, int firstRow, const std::uint8_t* pixels, int count);

  int row() const { return row_; }
  // 81 while a text that ended in column 80 waits to wrap.
  int column() const { return column_; }
  int textAttribute() const { return attribute_; }
  // How many times rows 1 to 29 have scrolled.
  std::uint64_t scrollCount() const { return scrolls_; }
  // Moves the cursor without the range checks of locate; column 81 means a pending wrap.
  void setCursor(int row, int column);
  // Writes one character at the cursor and returns where it went (row, column).
  std::pair<int, int> putChar(std::uint8_t code);
  // Where a character put at (row, column) when scrollCount() was scrollsThen stands now, or
  // nothing when it has scrolled away; the scroll area is taken to be unchanged since.
  std::optional<std::pair<int, int>> cellNow(int row, int column, std::uint64_t scrollsThen) const;

  // The pixels of the rectangle between two corners, clipped to the screen; and back again.
  PixelBlock saveBlock(int x1, int y1, int x2, int y2) const;
  void restoreBlock(const PixelBlock& block);

  const Framebuffer& framebuffer() const { return fb_; }

 private:
  // Whether the double nearest to v is v (beyond the double range it is an infinity, and not v).
  static bool isDouble(long double v) { return static_cast<long double>(static_cast<double>(v)) == v; }
  void psetDouble(double x, double y, double attribute);
  void psetLongDouble(long double x, long double y, double attribute);
  void lineDouble(double x1, double y1, double x2, double y2, double attribute);
  void lineLongDouble(long double x1, long double y1, long double x2, long double y2, double attribute);
  // Draws the line between ends already rounded and clamped; false, drawing nothing, when an end
  // is far off the screen and the line takes lineFar.
  bool lineRounded(int x1, int y1, int x2, int y2, std::uint8_t attribute);
  // Shapes with a rounded coordinate far off the screen, drawn in long double throughout.
  void lineFar(long double x1, long double y1, long double x2, long double y2, std::uint8_t attribute);
  void circleFar(long double x, long double y, long double radius, std::uint8_t attribute);
  void drawCell(int row, int column, std::uint8_t code);
  void plot(long double x, long double y, std::uint8_t attribute);
  void plotInt(int x, int y, std::uint8_t attribute);
  // Fills the rectangle between corners already rounded and clamped, clipped to the screen.
  void fillRect(int x1, int y1, int x2, int y2, std::uint8_t attribute);
  void scrollUp();

  Framebuffer fb_;
  int row_ = 1;
  int column_ = 1;
  std::uint8_t attribute_ = 15;
  std::uint64_t scrolls_ = 0;
  ScrollArea scrollArea_;
};

// The standard 16-colour palette: intensity 8, red 4, green 2, blue 1.
Rgb6 defaultPaletteEntry(int attribute);

}  // namespace pelmorvian
