// Screen: text cells, scrolling and clipped drawing on the attribute framebuffer.
#include "console/screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "console/font.h"
#include "console/number_format.h"
#include "console/platform.h"

namespace pelmorvian {
namespace {

constexpr int kScrollRows = 29;
constexpr int kMaxX = kScreenWidth - 1;
constexpr int kMaxY = kScreenHeight - 1;
// Beyond this radius the outline is traced per visible column and row instead.
constexpr long double kTracedRadius = 2048;

// Nearest whole value, ties to even (the default rounding mode); NaN and infinities have none.
std::optional<long double> roundCoordinate(long double v) {
  if (!std::isfinite(v)) return std::nullopt;
  return std::rint(v);
}

// A real used as a row, column, attribute or count, rounded and range-checked.
int checkedInt(double v, int low, int high) {
  if (!(v >= low - 1.0 && v <= high + 1.0)) illegalFunctionCall();
  const double r = std::rint(v);
  if (r < low || r > high) illegalFunctionCall();
  return static_cast<int>(r);
}

// A whole value known to lie well within the int range. Going through double keeps the x87 unit
// from switching its rounding mode for the conversion, which costs more than the drawing.
int whole(long double v) { return static_cast<int>(static_cast<double>(v)); }

std::uint8_t checkedAttribute(double attribute) {
  return static_cast<std::uint8_t>(checkedInt(attribute, 0, kAttributes - 1));
}

}  // namespace

Rgb6 defaultPaletteEntry(int attribute) {
  if (attribute == 6) return {42, 21, 0};
  const int intensity = (attribute & 8) ? 21 : 0;
  auto component = [&](int bit) { return static_cast<std::uint8_t>(((attribute & bit) ? 42 : 0) + intensity); };
  return {component(4), component(2), component(1)};
}

void Screen::open() {
  fb_.pixels.fill(0);
  for (int a = 0; a < kAttributes; ++a) fb_.palette[static_cast<std::size_t>(a)] = defaultPaletteEntry(a);
  row_ = 1;
  column_ = 1;
  attribute_ = 15;
  scrollArea_ = {};
}

void Screen::setScrollArea(const ScrollArea& area) {
  if (area.firstRow < 1 || area.firstRow > kScrollRows || area.firstColumn < 1 || area.lastColumn < area.firstColumn ||
      area.lastColumn > kTextColumns) {
    illegalFunctionCall();
  }
  scrollArea_ = area;
}

std::optional<std::pair<int, int>> Screen::cellNow(int row, int column, std::uint64_t scrollsThen) const {
  const ScrollArea& a = scrollArea_;
  if (row < a.firstRow || row > kScrollRows || column < a.firstColumn || column > a.lastColumn) {
    return std::pair{row, column};  // outside the area nothing moves
  }
  const std::uint64_t moved = scrolls_ - scrollsThen;
  if (moved > static_cast<std::uint64_t>(row - a.firstRow)) return std::nullopt;
  return std::pair{row - static_cast<int>(moved), column};
}

PixelBlock Screen::saveBlock(int x1, int y1, int x2, int y2) const {
  PixelBlock b;
  b.x = std::clamp(std::min(x1, x2), 0, kMaxX);
  b.y = std::clamp(std::min(y1, y2), 0, kMaxY);
  b.width = std::clamp(std::max(x1, x2), 0, kMaxX) - b.x + 1;
  b.height = std::clamp(std::max(y1, y2), 0, kMaxY) - b.y + 1;
  b.pixels.resize(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
  for (int dy = 0; dy < b.height; ++dy) {
    const auto from = fb_.pixels.begin() + (static_cast<std::ptrdiff_t>(b.y + dy) * kScreenWidth + b.x);
    std::copy_n(from, b.width, b.pixels.begin() + static_cast<std::ptrdiff_t>(dy) * b.width);
  }
  return b;
}

void Screen::restoreBlock(const PixelBlock& b) {
  if (b.x < 0 || b.y < 0 || b.x + b.width > kScreenWidth || b.y + b.height > kScreenHeight ||
      b.pixels.size() != static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height)) {
    illegalFunctionCall();
  }
  for (int dy = 0; dy < b.height; ++dy) {
    const auto from = b.pixels.begin() + static_cast<std::ptrdiff_t>(dy) * b.width;
    std::copy_n(from, b.width, fb_.pixels.begin() + (static_cast<std::ptrdiff_t>(b.y + dy) * kScreenWidth + b.x));
  }
}

void Screen::setPalette(double attribute, double red, double green, double blue) {
  const auto a = checkedAttribute(attribute);
  fb_.palette[a] = {static_cast<std::uint8_t>(checkedInt(red, 0, 63)),
                    static_cast<std::uint8_t>(checkedInt(green, 0, 63)),
                    static_cast<std::uint8_t>(checkedInt(blue, 0, 63))};
}

void Screen::locate(double row, std::optional<double> column) {
  const int r = checkedInt(row, 1, kTextRows);
  const int c = column ? checkedInt(*column, 1, kTextColumns) : column_;
  row_ = r;
  column_ = c;
}

void Screen::color(double attribute) { attribute_ = checkedAttribute(attribute); }

void Screen::setCursor(int row, int column) {
  row_ = std::clamp(row, 1, kTextRows);
  column_ = std::clamp(column, 1, kTextColumns + 1);
}

void Screen::drawCell(int row, int column, std::uint8_t code) {
  const std::uint8_t* glyph = &kFont8x16[static_cast<std::size_t>(code) * kCellHeight];
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  for (int dy = 0; dy < kCellHeight; ++dy) {
    std::uint8_t* p = &fb_.pixels[static_cast<std::size_t>(y0 + dy) * kScreenWidth + static_cast<std::size_t>(x0)];
    const std::uint8_t bits = glyph[dy];
    for (int dx = 0; dx < kCellWidth; ++dx) p[dx] = (bits & (0x80 >> dx)) ? attribute_ : 0;
  }
}

void Screen::scrollUp() {
  const ScrollArea& a = scrollArea_;
  const auto x = static_cast<std::size_t>((a.firstColumn - 1) * kCellWidth);
  const auto width = static_cast<std::size_t>((a.lastColumn - a.firstColumn + 1) * kCellWidth);
  const int top = (a.firstRow - 1) * kCellHeight;
  const int bottom = kScrollRows * kCellHeight;  // one past the last pixel row
  std::uint8_t* p = fb_.pixels.data();
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* to = p + static_cast<std::size_t>(y) * kScreenWidth + x;
    if (y + kCellHeight < bottom) {
      std::memmove(to, to + static_cast<std::size_t>(kCellHeight) * kScreenWidth, width);
    } else {
      std::memset(to, 0, width);
    }
  }
  ++scrolls_;
}

void Screen::lineEnd() {
  if (row_ == kScrollRows) {
    scrollUp();
  } else if (row_ < kScrollRows) {
    ++row_;
  }
  column_ = 1;
}

std::pair<int, int> Screen::putChar(std::uint8_t code) {
  if (column_ > kTextColumns) lineEnd();
  drawCell(row_, column_, code);
  const std::pair<int, int> where{row_, column_};
  ++column_;
  return where;
}

void Screen::print(std::string_view text) {
  const auto rest = static_cast<std::size_t>(kTextColumns + 1 - column_);
  if (column_ > 1 && text.size() > rest) lineEnd();
  for (const char c : text) putChar(static_cast<std::uint8_t>(c));
}

void Screen::printLine(std::string_view text) {
  print(text);
  lineEnd();
}

void Screen::printAt(double row, double column, std::string_view text) {
  locate(row, column);
  print(text);
}

void Screen::printLineAt(double row, double column, std::string_view text) {
  locate(row, column);
  printLine(text);
}

void Screen::printNumber(float value, bool withLineEnd) {
  print(formatNumber(value));
  if (withLineEnd) lineEnd();
}

void Screen::tab(double column) {
  const int n = checkedInt(column, 1, kTextColumns);
  if (column_ > n) lineEnd();
  while (column_ < n) putChar(' ');
}

void Screen::spaces(double count) {
  const int n = checkedInt(count, 0, 255);
  for (int i = 0; i < n; ++i) putChar(' ');
}

void Screen::plotInt(long long x, long long y, std::uint8_t attribute) {
  if (x < 0 || x > kMaxX || y < 0 || y > kMaxY) return;
  fb_.pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = attribute;
}

void Screen::plot(long double x, long double y, std::uint8_t attribute) {
  if (!(x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY)) return;
  plotInt(whole(x), whole(y), attribute);
}

void Screen::pset(long double x, long double y, double attribute) {
  const auto a = checkedAttribute(attribute);
  const auto px = roundCoordinate(x);
  const auto py = roundCoordinate(y);
  if (!px || !py) return;
  plot(*px, *py, a);
}

void Screen::line(long double x1, long double y1, long double x2, long double y2, double attribute) {
  const auto a = checkedAttribute(attribute);
  const auto ax = roundCoordinate(x1), ay = roundCoordinate(y1);
  const auto bx = roundCoordinate(x2), by = roundCoordinate(y2);
  if (!ax || !ay || !bx || !by) return;
  const long double dx = *bx - *ax, dy = *by - *ay;
  if (dx == 0 && dy == 0) {
    plot(*ax, *ay, a);
    return;
  }
  // Plot bars and axes are vertical or horizontal: fill those directly.
  if (dx == 0 || dy == 0) {
    fillRounded(*ax, *ay, *bx, *by, a);
    return;
  }
  // Only the major coordinates on the screen are walked, so the cost never exceeds 640 steps.
  if (std::fabs(dx) >= std::fabs(dy)) {
    const long double lo = std::max(std::min(*ax, *bx), 0.0L);
    const long double hi = std::min(std::max(*ax, *bx), static_cast<long double>(kMaxX));
    for (long double x = lo; x <= hi; x += 1) plot(x, std::rint(*ay + (x - *ax) * dy / dx), a);
  } else {
    const long double lo = std::max(std::min(*ay, *by), 0.0L);
    const long double hi = std::min(std::max(*ay, *by), static_cast<long double>(kMaxY));
    for (long double y = lo; y <= hi; y += 1) plot(std::rint(*ax + (y - *ay) * dx / dy), y, a);
  }
}

void Screen::box(long double x1, long double y1, long double x2, long double y2, double attribute) {
  line(x1, y1, x2, y1, attribute);
  line(x2, y1, x2, y2, attribute);
  line(x2, y2, x1, y2, attribute);
  line(x1, y2, x1, y1, attribute);
}

void Screen::fillBox(long double x1, long double y1, long double x2, long double y2, double attribute) {
  const auto a = checkedAttribute(attribute);
  const auto ax = roundCoordinate(x1), ay = roundCoordinate(y1);
  const auto bx = roundCoordinate(x2), by = roundCoordinate(y2);
  if (!ax || !ay || !bx || !by) return;
  fillRounded(*ax, *ay, *bx, *by, a);
}

void Screen::fillRounded(long double x1, long double y1, long double x2, long double y2, std::uint8_t a) {
  const long double left = std::max(std::min(x1, x2), 0.0L);
  const long double right = std::min(std::max(x1, x2), static_cast<long double>(kMaxX));
  const long double top = std::max(std::min(y1, y2), 0.0L);
  const long double bottom = std::min(std::max(y1, y2), static_cast<long double>(kMaxY));
  if (left > right || top > bottom) return;
  const auto l = static_cast<std::size_t>(whole(left)), r = static_cast<std::size_t>(whole(right));
  const auto t = static_cast<std::size_t>(whole(top)), b = static_cast<std::size_t>(whole(bottom));
  std::uint8_t* p = &fb_.pixels[t * kScreenWidth + l];
  if (l == r) {  // a connection bar: one column
    for (std::size_t y = t; y <= b; ++y, p += kScreenWidth) *p = a;
    return;
  }
  for (std::size_t y = t; y <= b; ++y, p += kScreenWidth) std::memset(p, a, r - l + 1);
}

void Screen::circle(long double x, long double y, long double radius, double attribute) {
  const auto a = checkedAttribute(attribute);
  const auto cxr = roundCoordinate(x), cyr = roundCoordinate(y), rr = roundCoordinate(radius);
  if (!cxr || !cyr || !rr || *rr < 0) return;
  const long double cx = *cxr, cy = *cyr, r = *rr;
  if (cx + r < 0 || cx - r > kMaxX || cy + r < 0 || cy - r > kMaxY) return;
  if (r <= kTracedRadius) {
    // Midpoint circle; the centre is within reach of the screen here, so it fits the integers.
    const long long icx = whole(cx), icy = whole(cy);
    long long px = whole(r), py = 0, err = 1 - px;
    while (px >= py) {
      plotInt(icx + px, icy + py, a);
      plotInt(icx - px, icy + py, a);
      plotInt(icx + px, icy - py, a);
      plotInt(icx - px, icy - py, a);
      plotInt(icx + py, icy + px, a);
      plotInt(icx - py, icy + px, a);
      plotInt(icx + py, icy - px, a);
      plotInt(icx - py, icy - px, a);
      ++py;
      if (err < 0) {
        err += 2 * py + 1;
      } else {
        --px;
        err += 2 * (py - px) + 1;
      }
    }
    return;
  }
  for (int sx = 0; sx <= kMaxX; ++sx) {
    const long double d = sx - cx;
    if (std::fabs(d) > r) continue;
    const long double h = std::sqrt(r * r - d * d);
    plot(sx, std::rint(cy - h), a);
    plot(sx, std::rint(cy + h), a);
  }
  for (int sy = 0; sy <= kMaxY; ++sy) {
    const long double d = sy - cy;
    if (std::fabs(d) > r) continue;
    const long double w = std::sqrt(r * r - d * d);
    plot(std::rint(cx - w), sy, a);
    plot(std::rint(cx + w), sy, a);
  }
}

void Screen::paint(long double x, long double y, double attribute) {
  const auto a = checkedAttribute(attribute);
  const auto px = roundCoordinate(x), py = roundCoordinate(y);
  if (!px || !py || *px < 0 || *px > kMaxX || *py < 0 || *py > kMaxY) return;
  auto at = [this](int cx, int cy) -> std::uint8_t& {
    return fb_.pixels[static_cast<std::size_t>(cy) * kScreenWidth + static_cast<std::size_t>(cx)];
  };
  // Span fill with an explicit stack: each pushed seed starts a run, so work is bounded by the screen.
  std::vector<std::pair<int, int>> seeds{{whole(*px), whole(*py)}};
  while (!seeds.empty()) {
    const auto [sx, sy] = seeds.back();
    seeds.pop_back();
    if (at(sx, sy) == a) continue;
    int left = sx, right = sx;
    while (left > 0 && at(left - 1, sy) != a) --left;
    while (right < kMaxX && at(right + 1, sy) != a) ++right;
    for (int cx = left; cx <= right; ++cx) at(cx, sy) = a;
    for (const int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny > kMaxY) continue;
      bool inRun = false;
      for (int cx = left; cx <= right; ++cx) {
        const bool open = at(cx, ny) != a;
        if (open && !inRun) seeds.emplace_back(cx, ny);
        inRun = open;
      }
    }
  }
}

}  // namespace pelmorvian
