// Screen: text cells, scrolling and clipped drawing on the attribute framebuffer.
#include "console/screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/font.h"
#include "console/number_format.h"
#include "console/program_end.h"

namespace pelmorvian {
namespace {

constexpr int kScrollRows = 29;
constexpr int kMaxX = kScreenWidth - 1;
constexpr int kMaxY = kScreenHeight - 1;
// Beyond this radius the outline is traced per visible column and row instead.
constexpr int kTracedRadius = 2048;

// Rounded coordinates at least this large are off the screen by far and kept as +-kFar.
constexpr int kFar = Screen::kFarPixel;

bool isFar(int whole) { return whole <= -kFar || whole >= kFar; }

// A whole value clamped to [-kFar, kFar]; through double, as whole() below does.
int clampWhole(long double v) {
  return static_cast<int>(
      static_cast<double>(std::clamp(v, static_cast<long double>(-kFar), static_cast<long double>(kFar))));
}

// Nearest whole value, ties to even (the default rounding mode), clamped to [-kFar, kFar]; NaN and
// infinities have none.
std::optional<int> roundCoordinate(double v) {
  if (std::fabs(v) < kFar) return static_cast<int>(std::rint(v));
  if (!std::isfinite(v)) return std::nullopt;
  return v < 0 ? -kFar : kFar;
}

// The same for a long double. One equal to its double conversion rounds in double: rint of equal
// values is the same whole number, and rint of a double is a double. The rest (NaN, values beyond
// the double range or with more than 53 significant bits, such as 179.5 - 2^-50, which as a double
// would be the tie 179.5 and round the other way) round in long double.
std::optional<int> roundCoordinate(long double v) {
  const double d = static_cast<double>(v);
  if (static_cast<long double>(d) == v) return roundCoordinate(d);
  if (std::isnan(v)) return std::nullopt;
  return clampWhole(std::rint(v));
}

// The rounding of shapes drawn in long double: nearest whole value, ties to even, unclamped.
std::optional<long double> roundFar(long double v) {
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

int Screen::pixelOf(long double v) { return roundCoordinate(v).value_or(kNoPixel); }

std::optional<std::uint8_t> Screen::attributeOf(double attribute) {
  if (!(attribute >= -1.0 && attribute <= kAttributes)) return std::nullopt;
  const double r = std::rint(attribute);
  if (r < 0 || r > kAttributes - 1) return std::nullopt;
  return static_cast<std::uint8_t>(r);
}

void Screen::putColumn(int x, int firstRow, const std::uint8_t* pixels, int count) {
  if (x < 0 || x > kMaxX || firstRow < 0 || count < 0 || firstRow + count > kScreenHeight) illegalFunctionCall();
  std::uint8_t* p = &fb_.pixels[static_cast<std::size_t>(firstRow) * kScreenWidth + static_cast<std::size_t>(x)];
  for (int k = 0; k < count; ++k, p += kScreenWidth) *p = pixels[k];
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

namespace {

// A glyph row's 8 bits as 8 bytes of 0xff or 0, leftmost pixel first in memory.
constexpr std::array<std::uint64_t, 256> kRowMasks = [] {
  std::array<std::uint64_t, 256> masks{};
  for (std::size_t bits = 0; bits < masks.size(); ++bits) {
    for (int dx = 0; dx < kCellWidth; ++dx) {
      if (bits & (0x80u >> dx)) masks[bits] |= std::uint64_t{0xff} << (8 * dx);
    }
  }
  return masks;
}();

}  // namespace

// A row of a cell at a time, the masks built for a little-endian machine.
void Screen::drawCell(int row, int column, std::uint8_t code) {
  static_assert(kCellWidth == 8 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
  const std::uint8_t* glyph = &kFont8x16[static_cast<std::size_t>(code) * kCellHeight];
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  const std::uint64_t ink = attribute_ * std::uint64_t{0x0101010101010101};
  for (int dy = 0; dy < kCellHeight; ++dy) {
    std::uint8_t* p = &fb_.pixels[static_cast<std::size_t>(y0 + dy) * kScreenWidth + static_cast<std::size_t>(x0)];
    const std::uint64_t pixels = kRowMasks[glyph[dy]] & ink;
    std::memcpy(p, &pixels, sizeof pixels);
  }
}

void Screen::scrollUp() {
  const ScrollArea& a = scrollArea_;
  const auto x = static_cast<std::size_t>(a.firstColumn - 1) * kCellWidth;
  const auto width = static_cast<std::size_t>(a.lastColumn - a.firstColumn + 1) * kCellWidth;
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

// Drawing works on whole pixel coordinates held as int (see roundCoordinate), with double where a
// line or circle interpolates; long double is left only for shapes reaching kFar or beyond, whose
// interpolation depends on long double's own rounding errors and keeps its arithmetic.

void Screen::plotInt(int x, int y, std::uint8_t attribute) {
  if (x < 0 || x > kMaxX || y < 0 || y > kMaxY) return;
  fb_.pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = attribute;
}

void Screen::plot(long double x, long double y, std::uint8_t attribute) {
  if (!(x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY)) return;
  plotInt(whole(x), whole(y), attribute);
}

void Screen::psetDouble(double x, double y, double attribute) {
  const auto a = checkedAttribute(attribute);
  const auto px = roundCoordinate(x), py = roundCoordinate(y);
  if (px && py) plotInt(*px, *py, a);  // a clamped coordinate is off the screen as the true one is
}

void Screen::psetLongDouble(long double x, long double y, double attribute) {
  const auto a = checkedAttribute(attribute);
  const auto px = roundCoordinate(x), py = roundCoordinate(y);
  if (px && py) plotInt(*px, *py, a);
}

void Screen::lineDouble(double x1, double y1, double x2, double y2, double attribute) {
  const auto a = checkedAttribute(attribute);
  const auto ax = roundCoordinate(x1), ay = roundCoordinate(y1);
  const auto bx = roundCoordinate(x2), by = roundCoordinate(y2);
  if (!ax || !ay || !bx || !by) return;
  if (!lineRounded(*ax, *ay, *bx, *by, a)) lineFar(x1, y1, x2, y2, a);
}

void Screen::lineLongDouble(long double x1, long double y1, long double x2, long double y2, double attribute) {
  const auto a = checkedAttribute(attribute);
  const auto ax = roundCoordinate(x1), ay = roundCoordinate(y1);
  const auto bx = roundCoordinate(x2), by = roundCoordinate(y2);
  if (!ax || !ay || !bx || !by) return;
  if (!lineRounded(*ax, *ay, *bx, *by, a)) lineFar(x1, y1, x2, y2, a);
}

bool Screen::lineRounded(int ax, int ay, int bx, int by, std::uint8_t a) {
  // Plot bars and axes are vertical or horizontal: fill those directly. Equal coordinates below
  // kFar are equal rounded values, so the line is that row or column (or one point) between the
  // other two, and a fill clips clamped ends as it clips the true ones.
  if ((ay == by && !isFar(ay)) || (ax == bx && !isFar(ax))) {
    fillRect(ax, ay, bx, by, a);
    return true;
  }
  if (isFar(ax) || isFar(ay) || isFar(bx) || isFar(by)) return false;
  // A diagonal with ends below kFar = 2^20, walked as the long double code walks it. Differences
  // and the product (x - ax) * dy (below 2^42) are exact in double; the value ay + q, q the
  // quotient of that product by dx, is a fraction N / dx with |dx| < 2^21, so it either is a tie
  // k + 1/2 (then q is a multiple of 1/2 below 2^21, and quotient and sum are exact in both
  // types) or lies at least 1 / (2 |dx|) > 2^-22 from every tie. Double's two roundings err by at
  // most 2^-32 + 2^-31 (|q| < 2^21 and |sum| < 2^22), long double's by less: both round to the
  // pixel the exact value rounds to.
  const int dx = bx - ax, dy = by - ay;
  if (std::abs(dx) >= std::abs(dy)) {
    const int hi = std::min(std::max(ax, bx), kMaxX);
    for (int x = std::max(std::min(ax, bx), 0); x <= hi; ++x) {
      plotInt(x, static_cast<int>(std::rint(ay + static_cast<double>(x - ax) * dy / dx)), a);
    }
  } else {
    const int hi = std::min(std::max(ay, by), kMaxY);
    for (int y = std::max(std::min(ay, by), 0); y <= hi; ++y) {
      plotInt(static_cast<int>(std::rint(ax + static_cast<double>(y - ay) * dx / dy)), y, a);
    }
  }
  return true;
}

void Screen::lineFar(long double x1, long double y1, long double x2, long double y2, std::uint8_t a) {
  const auto ax = roundFar(x1), ay = roundFar(y1);
  const auto bx = roundFar(x2), by = roundFar(y2);
  if (!ax || !ay || !bx || !by) return;
  const long double dx = *bx - *ax, dy = *by - *ay;
  if (dx == 0 && dy == 0) {
    plot(*ax, *ay, a);
    return;
  }
  if (dx == 0 || dy == 0) {
    fillRect(clampWhole(*ax), clampWhole(*ay), clampWhole(*bx), clampWhole(*by), a);
    return;
  }
  // Only the major coordinates on the screen are walked, so the cost never exceeds 640 steps.
  // Beside a far end the near one's digits can be lost: the line from (-2^95, 2^90) to
  // (300, 2^20 + 5) draws row 0 from column 0 to 300. Kept as it always drew.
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
  fillRect(*ax, *ay, *bx, *by, a);
}

// Clamping to [-kFar, kFar] keeps the order of the corners and the side of the screen each lies
// on, so clamped corners clip to the same rectangle as the true ones.
void Screen::fillRect(int x1, int y1, int x2, int y2, std::uint8_t a) {
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), kMaxX);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), kMaxY);
  if (left > right || top > bottom) return;
  const auto l = static_cast<std::size_t>(left), r = static_cast<std::size_t>(right);
  const auto t = static_cast<std::size_t>(top), b = static_cast<std::size_t>(bottom);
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
  if (!cxr || !cyr || !rr) return;
  const int cx = *cxr, cy = *cyr, r = *rr;
  if (isFar(cx) || isFar(cy) || isFar(r)) {
    circleFar(x, y, radius, a);
    return;
  }
  // Below kFar every sum and product here is a whole number exact in int, as in long double.
  if (r < 0 || cx + r < 0 || cx - r > kMaxX || cy + r < 0 || cy - r > kMaxY) return;
  if (r <= kTracedRadius) {
    // Midpoint circle; the centre is within reach of the screen here.
    int px = r, py = 0, err = 1 - px;
    while (px >= py) {
      plotInt(cx + px, cy + py, a);
      plotInt(cx - px, cy + py, a);
      plotInt(cx + px, cy - py, a);
      plotInt(cx - px, cy - py, a);
      plotInt(cx + py, cy + px, a);
      plotInt(cx - py, cy + px, a);
      plotInt(cx + py, cy - px, a);
      plotInt(cx - py, cy - px, a);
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
  // Traced in double: n = r^2 - d^2 < 2^40 is exact. A square n has an exact root in both types;
  // otherwise the root h is irrational, and since n - (k + 1/2)^2 is at least 1/4 away from 0,
  // c +- h lies at least 1 / (8h + 4) > 2^-24 from every tie; the root and the sum err by at
  // most 2^-33 + 2^-32 in double, less in long double: both round as the exact value does.
  auto traced = [](int c, long long n, int sign) { return static_cast<int>(std::rint(c + sign * std::sqrt(n))); };
  const long long r2 = static_cast<long long>(r) * r;
  for (int sx = 0; sx <= kMaxX; ++sx) {
    const int d = sx - cx;
    if (std::abs(d) > r) continue;
    const long long n = r2 - static_cast<long long>(d) * d;
    plotInt(sx, traced(cy, n, -1), a);
    plotInt(sx, traced(cy, n, 1), a);
  }
  for (int sy = 0; sy <= kMaxY; ++sy) {
    const int d = sy - cy;
    if (std::abs(d) > r) continue;
    const long long n = r2 - static_cast<long long>(d) * d;
    plotInt(traced(cx, n, -1), sy, a);
    plotInt(traced(cx, n, 1), sy, a);
  }
}

void Screen::circleFar(long double x, long double y, long double radius, std::uint8_t a) {
  const auto cxr = roundFar(x), cyr = roundFar(y), rr = roundFar(radius);
  if (!cxr || !cyr || !rr || *rr < 0) return;
  const long double cx = *cxr, cy = *cyr, r = *rr;
  if (cx + r < 0 || cx - r > kMaxX || cy + r < 0 || cy - r > kMaxY) return;
  // Past the checks a centre or radius of kFar or more leaves a radius beyond kTracedRadius.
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
  if (!px || !py || *px < 0 || *px > kMaxX || *py < 0 || *py > kMaxY) return;  // clamped: off as before
  auto at = [this](int cx, int cy) -> std::uint8_t& {
    return fb_.pixels[static_cast<std::size_t>(cy) * kScreenWidth + static_cast<std::size_t>(cx)];
  };
  // Span fill with an explicit stack: each pushed seed starts a run, so work is bounded by the screen.
  std::vector<std::pair<int, int>> seeds{{*px, *py}};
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
