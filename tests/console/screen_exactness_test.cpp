// Screen drawing against the long double arithmetic it used to do everywhere: edge cases and a seeded random survey.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/screen.h"
#include "support/pixel_diff.h"

namespace pelmorvian {
namespace {

// The drawing as it was done entirely in long double, copied unchanged but for the attribute checks
// (attributes here are already whole) and the pixel stores, which also note what they write.
class LongDoubleScreen {
 public:
  // Row-major, one byte a pixel: (x, y) sits at y * kScreenWidth + x. Comparison tests this array
  // for equality with the Screen's framebuffer, so the layouts have to agree, and the zeros here
  // match a freshly opened Screen.
  std::array<std::uint8_t, static_cast<std::size_t>(kScreenWidth) * kScreenHeight> pixels{};
  std::vector<std::size_t> written;  // the pixels plotted one by one
  bool filled = false;               // whether a rectangle was filled

  // Infinity and NaN draw nothing. A finite but huge coordinate survives rounding and is dropped
  // by the range check in plot.
  void pset(long double x, long double y, std::uint8_t a) {
    const auto px = roundCoordinate(x);
    const auto py = roundCoordinate(y);
    if (!px || !py) return;
    plot(*px, *py, a);
  }

  // The ends are rounded first, and all that follows works from the rounded ends, so a slope comes
  // from whole pixels and not from the coordinates as given.
  void line(long double x1, long double y1, long double x2, long double y2, std::uint8_t a) {
    const auto ax = roundCoordinate(x1), ay = roundCoordinate(y1);
    const auto bx = roundCoordinate(x2), by = roundCoordinate(y2);
    if (!ax || !ay || !bx || !by) return;
    // Between ends of -kMax and kMax the difference overflows to infinity. The interpolation then
    // yields NaN, which plot rejects, so such a diagonal draws nothing.
    const long double dx = *bx - *ax, dy = *by - *ay;
    // Different ends can round to one pixel: (5.5, 7.5) and (6.4, 8.4) both become (6, 8). This
    // has to come before the walks, which would divide zero by zero.
    if (dx == 0 && dy == 0) {
      plot(*ax, *ay, a);
      return;
    }
    // Horizontal and vertical lines are rectangles one pixel thick. Filling clips them without
    // interpolating, so ends at 1e30 cost no more than near ones.
    if (dx == 0 || dy == 0) {
      fillRounded(*ax, *ay, *bx, *by, a);
      return;
    }
    // The walk follows the longer axis, x when both are equal, so each step moves at most one
    // pixel on the other axis and the line has no gaps.
    if (std::fabs(dx) >= std::fabs(dy)) {
      // The range is clipped to the screen before the walk. Starting at -1e30 the loop would not
      // end, since adding 1 to a value that large changes nothing.
      const long double lo = std::max(std::min(*ax, *bx), 0.0L);
      const long double hi = std::min(std::max(*ax, *bx), static_cast<long double>(kMaxX));
      // Each row is worked out afresh from the first end, not accumulated. From (0, 0) to (3, 1),
      // x = 1 gives 0.33 and row 0, x = 2 gives 0.67 and row 1. The order of operations is part of
      // the expected result: for far ends the rounding of each step decides which pixels appear,
      // so an algebraically equal rewrite can draw something else.
      for (long double x = lo; x <= hi; x += 1) plot(x, std::rint(*ay + (x - *ax) * dy / dx), a);
    } else {
      const long double lo = std::max(std::min(*ay, *by), 0.0L);
      const long double hi = std::min(std::max(*ay, *by), static_cast<long double>(kMaxY));
      for (long double y = lo; y <= hi; y += 1) plot(std::rint(*ax + (y - *ay) * dx / dy), y, a);
    }
  }

  // Each side is a line of its own and is dropped on its own if one of its coordinates isn't
  // finite. With y2 NaN the side at y1 is still drawn, while fillBox with the same corners draws
  // nothing.
  void box(long double x1, long double y1, long double x2, long double y2, std::uint8_t a) {
    line(x1, y1, x2, y1, a);
    line(x2, y1, x2, y2, a);
    line(x2, y2, x1, y2, a);
    line(x1, y2, x1, y1, a);
  }

  void fillBox(long double x1, long double y1, long double x2, long double y2, std::uint8_t a) {
    const auto ax = roundCoordinate(x1), ay = roundCoordinate(y1);
    const auto bx = roundCoordinate(x2), by = roundCoordinate(y2);
    if (!ax || !ay || !bx || !by) return;
    fillRounded(*ax, *ay, *bx, *by, a);
  }

  void circle(long double x, long double y, long double radius, std::uint8_t a) {
    const auto cxr = roundCoordinate(x), cyr = roundCoordinate(y), rr = roundCoordinate(radius);
    // The sign is tested after rounding: a radius of -0.5 becomes minus zero, passes and draws a
    // single pixel, while -1 draws nothing.
    if (!cxr || !cyr || !rr || *rr < 0) return;
    const long double cx = *cxr, cy = *cyr, r = *rr;
    // Besides saving work, this bounds the centre for the branch below: with a radius of at most
    // 2048 and the bounding square touching the screen, the centre is close enough for whole to
    // convert it to int.
    if (cx + r < 0 || cx - r > kMaxX || cy + r < 0 || cy - r > kMaxY) return;
    if (r <= kTracedRadius) {
      const long long icx = whole(cx), icy = whole(cy);
      // Midpoint walk over one eighth of the circle, mirrored into the other seven. err decides
      // whether px stays or steps inward. For radius 3 it starts at (3, 0) with err -2, goes to
      // (3, 1) with err 1, then to (2, 2) with err 2, and stops once py passes px.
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
          // py has already been advanced here, and in the other branch px has been stepped in as
          // well. Both updates of err rely on the new values.
          err += 2 * py + 1;
        } else {
          --px;
          err += 2 * (py - px) + 1;
        }
      }
      return;
    }
    // Larger circles are traced once by column and once by row, so the work depends on the size of
    // the screen and not on the radius. The column pass leaves gaps where the outline is steep,
    // and the row pass closes them.
    for (int sx = 0; sx <= kMaxX; ++sx) {
      const long double d = sx - cx;
      // Columns beyond the radius have no point on the circle, and the square root below would be
      // of a negative number.
      if (std::fabs(d) > r) continue;
      // For a radius such as 1e3000 the square overflows to infinity. The root is then infinite
      // here, or NaN in the row pass where d * d overflows too, and plot discards both.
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

  // Flood fill through side neighbours, stopped by pixels that already hold the attribute a. The
  // attribute is both border and fill, so pixels of other attributes are painted over.
  void paint(long double x, long double y, std::uint8_t a) {
    const auto px = roundCoordinate(x), py = roundCoordinate(y);
    // The test is on the rounded point: 639.5 becomes 640 and paints nothing, while -0.5 becomes
    // minus zero and starts in column 0.
    if (!px || !py || *px < 0 || *px > kMaxX || *py < 0 || *py > kMaxY) return;
    auto at = [this](int cx, int cy) -> std::uint8_t& {
      return pixels[static_cast<std::size_t>(cy) * kScreenWidth + static_cast<std::size_t>(cx)];
    };
    std::vector<std::pair<int, int>> seeds{{whole(*px), whole(*py)}};
    while (!seeds.empty()) {
      const auto [sx, sy] = seeds.back();
      seeds.pop_back();
      // A seed may have been painted since it was pushed, because one run can be reached from
      // several rows. The check also ends a paint that starts on the border. Every seed that gets
      // past it colours at least one pixel, so the loop ends.
      if (at(sx, sy) == a) continue;
      int left = sx, right = sx;
      while (left > 0 && at(left - 1, sy) != a) --left;
      while (right < kMaxX && at(right + 1, sy) != a) ++right;
      for (int cx = left; cx <= right; ++cx) at(cx, sy) = a;
      // For the rows above and below, one seed is pushed for each open run under the span just
      // filled. A run may reach beyond left or right, and popping its seed widens it to its full
      // length.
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

 private:
  static constexpr int kMaxX = kScreenWidth - 1;
  static constexpr int kMaxY = kScreenHeight - 1;
  // The largest radius drawn by the midpoint walk, despite the name: circles are traced by column
  // and row from the next whole radius on. The edge cases at 2048 and 2049 sit on the two sides of
  // this limit.
  static constexpr long double kTracedRadius = 2048;

  // An empty result means infinity or NaN, and callers then draw nothing. In the default rounding
  // mode rint sends ties to the even neighbour: 0.5 to 0, 1.5 and 2.5 to 2.
  static std::optional<long double> roundCoordinate(long double v) {
    if (!std::isfinite(v)) return std::nullopt;
    return std::rint(v);
  }
  // Callers check the range first, since converting a value that doesn't fit an int is undefined.
  // The step through double loses nothing for the small whole numbers passed here.
  static int whole(long double v) { return static_cast<int>(static_cast<double>(v)); }

  void plotInt(long long x, long long y, std::uint8_t attribute) {
    if (x < 0 || x > kMaxX || y < 0 || y > kMaxY) return;
    const auto i = static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
    pixels[i] = attribute;
    // A pixel plotted twice is listed twice, as at the corners of a box or the points where the
    // eighths of a circle meet. That does no harm when the list is used for blanking.
    written.push_back(i);
  }

  void plot(long double x, long double y, std::uint8_t attribute) {
    // Phrased as a negated range test so that NaN, which fails every comparison, is rejected too.
    // The usual x < 0 || x > kMaxX would let it through to the conversion.
    if (!(x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY)) return;
    plotInt(whole(x), whole(y), attribute);
  }

  void fillRounded(long double x1, long double y1, long double x2, long double y2, std::uint8_t a) {
    const long double left = std::max(std::min(x1, x2), 0.0L);
    const long double right = std::min(std::max(x1, x2), static_cast<long double>(kMaxX));
    const long double top = std::max(std::min(y1, y2), 0.0L);
    const long double bottom = std::min(std::max(y1, y2), static_cast<long double>(kMaxY));
    // Nothing is left after clipping, as for a box whose right edge -0.5000001 rounds to -1.
    // Returning before filled is set keeps the cheap blanking available.
    if (left > right || top > bottom) return;
    const auto l = static_cast<std::size_t>(whole(left)), r = static_cast<std::size_t>(whole(right));
    const auto t = static_cast<std::size_t>(whole(top)), b = static_cast<std::size_t>(whole(bottom));
    // A fill raises this flag instead of listing its pixels, which could be the whole screen.
    filled = true;
    // Both edges are included, hence the + 1: columns 0 to 639 make 640 bytes.
    for (std::size_t y = t; y <= b; ++y) std::memset(&pixels[y * kScreenWidth + l], a, r - l + 1);
  }
};

// describe uses these values as indexes into its names, so the two lists must keep the same order.
enum class Shape { kPset, kLine, kBox, kFillBox, kCircle, kPaint };

// The type a point's or a line's coordinates are passed in, rounded to it for both screens alike:
// floats and doubles take the Screen's overloads of their own.
enum class Given { kLongDouble, kDouble, kFloat };

// The tests fill this in by position, so the order of the fields matters. A circle has its radius
// in c and leaves d unused; a point or a paint uses a and b alone. given has an effect on points
// and lines and is ignored for the other shapes.
struct Drawing {
  Shape shape;
  long double a = 0, b = 0, c = 0, d = 0;  // a point, two corners, or a centre and a radius
  std::uint8_t attribute = 1;
  Given given = Given::kLongDouble;
};

std::string describe(const Drawing& g) {
  static const char* const kNames[] = {"pset", "line", "box", "fillBox", "circle", "paint"};
  std::ostringstream out;
  // Enough digits to tell apart any two long doubles. A failing coordinate may lie just 2^-60 from
  // a tie and would otherwise print as the tie itself.
  out.precision(std::numeric_limits<long double>::max_digits10);
  out << kNames[static_cast<int>(g.shape)] << "(" << g.a << ", " << g.b;
  if (g.shape == Shape::kCircle) out << ", " << g.c;
  if (g.shape == Shape::kLine || g.shape == Shape::kBox || g.shape == Shape::kFillBox) {
    out << ", " << g.c << ", " << g.d;
  }
  out << ", " << static_cast<int>(g.attribute) << ")";
  if (g.given == Given::kDouble) out << " as doubles";
  if (g.given == Given::kFloat) out << " as floats";
  return out.str();
}

template <class Real, class Target>
void drawIn(Target& s, const Drawing& g) {
  // Rounding happens here, before either screen sees the value, so a mismatch can't come from the
  // conversion. The reference widens the result back to long double without changing it.
  const auto a = static_cast<Real>(g.a), b = static_cast<Real>(g.b);
  if (g.shape == Shape::kPset) {
    s.pset(a, b, g.attribute);
  } else {
    s.line(a, b, static_cast<Real>(g.c), static_cast<Real>(g.d), g.attribute);
  }
}

// On the Screen or the reference, which draw with the same calls.
template <class Target>
void draw(Target& s, const Drawing& g) {
  // The other shapes fall through to the switch and get long doubles, whatever given says.
  if (g.given != Given::kLongDouble && (g.shape == Shape::kPset || g.shape == Shape::kLine)) {
    if (g.given == Given::kDouble) {
      drawIn<double>(s, g);
    } else {
      drawIn<float>(s, g);
    }
    return;
  }
  switch (g.shape) {
    case Shape::kPset:
      s.pset(g.a, g.b, g.attribute);
      break;
    case Shape::kLine:
      s.line(g.a, g.b, g.c, g.d, g.attribute);
      break;
    case Shape::kBox:
      s.box(g.a, g.b, g.c, g.d, g.attribute);
      break;
    case Shape::kFillBox:
      s.fillBox(g.a, g.b, g.c, g.d, g.attribute);
      break;
    case Shape::kCircle:
      s.circle(g.a, g.b, g.c, g.attribute);
      break;
    case Shape::kPaint:
      s.paint(g.a, g.b, g.attribute);
      break;
  }
}

// Both screens drawing the same drawings from blank, compared after each; both are blanked again
// after a match (by the pixels written, when there are few).
class Comparison {
 public:
  Comparison() { screen_.open(); }

  ::testing::AssertionResult operator()(const Drawing& g) {
    draw(screen_, g);
    draw(reference_, g);
    const bool same = screen_.framebuffer().pixels == reference_.pixels;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    // The description of the differing pixels has to be built before blanking wipes both screens.
    if (!same) {
      result = testing::samePixels(reference_.pixels, screen_.framebuffer().pixels) << " after " << describe(g);
    }
    blank(same);
    return result;
  }

  // Draws on both screens without comparing or blanking, so the next comparison starts from this
  // picture.
  void setUp(const Drawing& g) {
    draw(screen_, g);
    draw(reference_, g);
  }

 private:
  void blank(bool same) {
    // After a mismatch the Screen may hold pixels that the reference didn't list, so it needs a
    // full reopening. A fill lists no pixels, and for a long list pixel by pixel clearing stops
    // paying off.
    if (!same || reference_.filled || reference_.written.size() > 2000) {
      screen_.open();
      reference_.pixels.fill(0);
    } else {
      for (const std::size_t i : reference_.written) {
        // After a match the listed pixels are the ones to clear on both screens. The index is
        // split back into column and row: with 640 columns, 1930 is column 10 of row 3.
        screen_.pset(static_cast<int>(i % kScreenWidth), static_cast<int>(i / kScreenWidth), 0);
        reference_.pixels[i] = 0;
      }
    }
    reference_.written.clear();
    reference_.filled = false;
  }

  Screen screen_;
  LongDoubleScreen reference_;
};

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kMax = std::numeric_limits<long double>::max();
constexpr long double kFar = 0x1p20L;  // where the Screen stops interpolating in double
// Too small to change a coordinate of ordinary size: 179.5 minus this is still 179.5 in long
// double, a tie that goes to row 180.
constexpr long double kTinyFloat = std::numeric_limits<float>::denorm_min();
constexpr long double kTinyLongDouble = std::numeric_limits<long double>::denorm_min();
constexpr long double kMaxDouble = std::numeric_limits<double>::max();
// Zeros, non-finite values and the edges of the int, double and long double ranges.
constexpr long double kSpecial[] = {
    0,          -0.0L,      kInf,         -kInf,          kNaN,           kMax,
    -kMax,      0x1p31L,    -0x1p31L - 1, 0x1p31L - 0.5L, 0x1p52L + 0.5L, 0x1p53L + 1,
    0x1p63L,    -0x1p64L,   1e30L,        -1e300L,        kTinyFloat,     -kTinyLongDouble,
    kMaxDouble, kFar - 0.5L};

// The setUp drawings are made on both screens without being compared; the comparison covers the
// picture after drawing, and what names the case in a failure.
struct EdgeCase {
  const char* what;
  std::vector<Drawing> setUp;
  Drawing drawing;
};

TEST(ScreenExactnessTest, EdgeCasesDrawAsInLongDouble) {
  using enum Shape;
  using enum Given;
  const EdgeCase cases[] = {
      {"ties go to the even neighbour", {}, {kPset, 0.5L, 2.5L}},
      {"odd ties go up", {}, {kPset, 1.5L, 3.5L}},
      {"minus a half rounds to minus zero, on the screen", {}, {kPset, -0.5L, -0.5L}},
      {"negative zero", {}, {kPset, -0.0L, -0.0L}},
      {"the last ties go off the screen", {}, {kPset, 639.5L, 479.5L}},
      {"the last ties that stay", {}, {kPset, 638.5L, 478.5L}},
      {"just below a tie, beyond double", {}, {kPset, 3.5L - 0x1p-60L, 179.5L - 0x1p-50L}},
      {"just above a tie, beyond double", {}, {kPset, 2.5L + 0x1p-60L, 178.5L + 0x1p-50L}},
      {"a sample a whisker from zero", {}, {kPset, 100, 179.5L - 1.2246469e-14f}},
      {"a sample of the smallest float", {}, {kPset, 100, 179.5L - kTinyFloat}},
      {"a float nearest below a tie", {}, {kPset, std::nextafter(2.5f, 0.0f), std::nextafter(3.5f, 0.0f)}},
      {"a bar over a tiny float", {}, {kLine, 200, kTinyFloat + 1.0L, 200, 40.25f - 1.0L}},
      {"a bar whose ends a float whisker off are beyond double",
       {},
       {kLine, 200, 0x1p-60f + 1.0L, 200, 21.5L - 0x1p-60f}},
      {"a bar ending a whisker below a tie", {}, {kLine, 17, 10, 17, 21.5L - 0x1p-40L}},
      {"a point as a line", {}, {kLine, 5.5L, 7.5L, 6.4L, 8.4L}},
      {"a horizontal line across the screen from far", {}, {kLine, -1e30L, 100, 1e30L, 100}},
      {"a vertical line between equal far ends", {}, {kLine, 1e30L, -5, 1e30L, 500}},
      {"a horizontal line at the far bound", {}, {kLine, -10, kFar, 700, kFar}},
      {"a point far off", {}, {kLine, -kFar - 3, 4, -kFar - 3, 4}},
      {"a diagonal from the far bound through the screen",
       {},
       {kLine, -(kFar - 1), -(kFar - 1) / 2, kFar - 1, (kFar - 1) / 2}},
      {"a diagonal from just past the bound", {}, {kLine, -kFar, -kFar / 2, kFar, kFar / 2}},
      {"a steep diagonal near the bound", {}, {kLine, -(kFar - 1) / 3, -(kFar - 1), (kFar - 1) / 3, kFar - 1}},
      {"a diagonal through ties", {}, {kLine, 0, 0, 3, 1}},
      {"a diagonal of slope one half", {}, {kLine, 11, 3, 31, 13}},
      {"a diagonal from beyond the int range", {}, {kLine, -0x1p40L, -0x1p39L, 0x1p40L, 0x1p39L}},
      {"a diagonal from beyond double precision", {}, {kLine, -0x1p62L, -0x1p61L, 0x1p62L, 0x1p61L + 1}},
      {"a diagonal from beyond the double range", {}, {kLine, -1e4000L, 5, 1e4000L, 300}},
      {"a diagonal between the largest values", {}, {kLine, -kMax, -kMax, kMax, kMax}},
      {"a steep line from far above to far below", {}, {kLine, 0, -1e30L, 1, 1e30L}},
      // Far lines whose long double walk loses the small end and lands on the screen.
      {"a far line drawn on row 0", {}, {kLine, -0x1p95L, 0x1p90L, 300, kFar + 5}},
      {"a far line drawn in column 0", {}, {kLine, 1e30L, 1e3391L, kFar - 0.5L, 135.5L}},
      {"a line to infinity", {}, {kLine, 200, -kInf, 200, 10}},
      {"a line from NaN", {}, {kLine, kNaN, 0, 10, 10}},
      {"a box around the screen", {}, {kBox, -1e30L, -1e30L, 1e30L, 1e30L}},
      {"a box across the screen", {}, {kBox, -1e30L, 10, 1e30L, 20}},
      {"a box at the double limit", {}, {kBox, -0x1p53L - 1, 10.5L, 0x1p53L + 1, 0x1p64L}},
      {"a box reversed with ties", {}, {kBox, 103.5L, 102.5L, 100.5L, 99.5L}},
      {"a filled box over the screen", {}, {kFillBox, -1e30L, 1e30L, 1e30L, 470}},
      {"a filled box off the left", {}, {kFillBox, -kMax, 0, -0.5000001L, 479}},
      {"a filled box with NaN", {}, {kFillBox, 0, 0, kNaN, 10}},
      {"a filled box at 2^31", {}, {kFillBox, 0x1p31L, 5, 0x1p31L - 0.5L, 6}},
      {"a circle of radius three", {}, {kCircle, 548, 422, 3}},
      {"a circle of radius minus a half", {}, {kCircle, 100, 100, -0.5L}},
      {"a circle of negative radius", {}, {kCircle, 100, 100, -1}},
      {"a circle of the largest midpoint radius", {}, {kCircle, 320, 240 + 2048, 2048}},
      {"a traced circle just past it", {}, {kCircle, 320, 240 + 2049, 2049}},
      {"the largest midpoint radius at 45 degrees", {}, {kCircle, 320 - 1448, 240 + 1448, 2048}},
      {"the smallest traced radius at 45 degrees", {}, {kCircle, 320 - 1449, 240 + 1449, 2049}},
      {"a traced circle through the middle", {}, {kCircle, 320, 240 + 1e6L, 1e6L}},
      {"a traced circle at the far bound", {}, {kCircle, 320, 240 + kFar - 1, kFar - 1}},
      {"a traced circle past the far bound", {}, {kCircle, 320, 240 + kFar, kFar}},
      {"a circle of radius 1e30 touching row 0", {}, {kCircle, 320, 1e30L, 1e30L}},
      {"a circle beyond the double range", {}, {kCircle, 320, 1e3000L, 1e3000L}},
      {"a huge circle around the screen", {}, {kCircle, 320, 240, 1e30L}},
      {"a small circle far away", {}, {kCircle, 1e30L, 1e30L, 3}},
      {"a circle with an infinite centre", {}, {kCircle, kInf, 10, 5}},
      {"a circle with a NaN radius", {}, {kCircle, 10, 10, kNaN}},
      {"paint inside a circle", {{kCircle, 100, 100, 20, 0, 15}}, {kPaint, 100.5L, 99.5L, 0, 0, 15}},
      {"paint from a tie off the screen", {{kCircle, 100, 100, 20, 0, 15}}, {kPaint, 639.5L, 10, 0, 0, 15}},
      {"paint from far away", {}, {kPaint, -kFar, 10, 0, 0, 15}},
      {"ties as doubles", {}, {kPset, 0.5L, 2.5L, 0, 0, 1, kDouble}},
      {"odd ties as floats", {}, {kPset, 1.5L, 3.5L, 0, 0, 1, kFloat}},
      {"floats nearest below ties",
       {},
       {kPset, std::nextafter(2.5f, 0.0f), std::nextafter(3.5f, 0.0f), 0, 0, 1, kFloat}},
      {"a bar as doubles a whisker from ties", {}, {kLine, 200, 0.5L + 0x1p-52L, 200, 21.5L - 0x1p-47L, 1, kDouble}},
      {"a point at NaN as doubles", {}, {kPset, kNaN, 5, 0, 0, 1, kDouble}},
      {"a line to infinity as floats", {}, {kLine, 200, -kInf, 200, 10, 1, kFloat}},
      {"a diagonal from the far bound as floats", {}, {kLine, -kFar, -kFar / 2, kFar, kFar / 2, 1, kFloat}},
      {"a line across from far as doubles", {}, {kLine, -1e30L, 100, 1e30L, 100, 1, kDouble}},
  };
  for (const EdgeCase& c : cases) {
    // Fresh screens for each case, so neither the set-up drawings nor a paint, whose pixels the
    // reference doesn't list, can carry over into the next one.
    Comparison compare;
    for (const Drawing& g : c.setUp) compare.setUp(g);
    EXPECT_TRUE(compare(c.drawing)) << c.what;
  }
}

// Coordinates from every range: on and near the screen (whole, halves, floats and long doubles
// near ties, float samples and float bars as the plot pass makes them), near the bounds the Screen
// treats specially, huge, tiny and not finite.
class Coordinates {
 public:
  // The same seed repeats the same engine sequence. The standard doesn't fix the algorithm of the
  // real distributions, so another standard library may produce other coordinates.
  explicit Coordinates(std::uint64_t seed) : random_(seed) {}

  long double next() {
    switch (pick(12)) {
      case 0:
        return whole();
      case 1:
        return whole() + 0.5L;
      case 2: {  // a float some units in the last place from a tie
        float f = static_cast<float>(whole() + 0.5L);
        // Zero to three steps, each with its own direction, so steps can cancel out and leave the
        // exact tie.
        for (int n = pick(4); n > 0; --n) f = std::nextafter(f, pick(2) ? 1e9f : -1e9f);
        return f;
      }
      case 3: {  // a long double a power of two from a tie, most beyond double
        // From 1 down to 2^-62. The smallest nudges vanish when added to a larger coordinate,
        // which leaves an exact tie.
        const long double nudge = std::ldexp(1.0L, -pick(63));
        return whole() + 0.5L + (pick(2) ? nudge : -nudge);
      }
      case 4:
        return 179.5L - sample();  // a dot as the plot pass places it
      case 5:
        return sample() + (pick(2) ? 1.0L : -1.0L);  // a bar's end
      case 6:
        return std::uniform_real_distribution<double>(-1000, 1000)(random_);
      case 7: {  // a full 64-bit significand near the screen
        const auto bits = static_cast<long double>(random_() >> pick(12));
        // Up to 64 random bits scaled by 2^-54 stay below 2^10, so the values land on or near the
        // screen with more digits than a double can hold.
        return std::ldexp(bits, -54) * (pick(2) ? 1 : -1);
      }
      case 8:
        // Steps of one half from 6 below the bound to 6 above it, on either side of zero.
        return (pick(2) ? 1 : -1) * (kFar + (pick(25) - 12) / 2.0L);
      case 9: {  // huge: beyond the int range, double precision and the double range
        const long double m = 1 + std::uniform_real_distribution<double>(0, 1)(random_);
        // Half of the draws have exponents from 20 to 79, the other half up to 16382, which still
        // leaves the result finite in an 80-bit long double.
        return (pick(2) ? 1 : -1) * std::ldexp(m, 20 + pick(pick(2) ? 60 : 16363));
      }
      case 10:
        return kSpecial[pick(std::size(kSpecial))];
      default:
        return whole() + static_cast<long double>(std::uniform_real_distribution<double>(-1, 1)(random_));
    }
  }

  // Radii: small, around the midpoint limit, large, and anything else.
  long double radius() {
    // Two draws in five fall to the default and take any coordinate as the radius, negative and
    // non-finite ones included.
    switch (pick(5)) {
      case 0:
        return pick(300) + (pick(2) ? 0.5L : 0.0L);
      case 1:
        // From 2046 to 2050 in halves, so rounding lands on both sides of the limit between the
        // two ways of drawing a circle.
        return 2048 + (pick(9) - 4) / 2.0L;
      case 2:
        // From 2048 to just under 2^23, which also passes kFar at 2^20.
        return std::ldexp(1 + std::uniform_real_distribution<double>(0, 1)(random_), 11 + pick(12));
      default:
        return next();
    }
  }

  // A number from 0 to n - 1; n must not be zero.
  int pick(std::size_t n) { return static_cast<int>(random_() % n); }
  std::mt19937_64& random() { return random_; }

 private:
  // From -50 to 689, so a share of the points falls just off each edge of the screen.
  long double whole() { return pick(740) - 50; }
  // A float sample: mostly plot-sized, sometimes tiny.
  float sample() {
    const float s = std::uniform_real_distribution<float>(-200, 200)(random_);
    // One sample in four is scaled down by up to 2^-149, which reaches the subnormal floats and
    // zero.
    return pick(4) ? s : std::ldexp(s, -pick(150));
  }

  std::mt19937_64 random_;
};

TEST(ScreenExactnessTest, RandomDrawingsMatchLongDouble) {
  Coordinates c(20240611);
  Comparison compare;
  // From 1 to 15. Attribute 0 is left out because it equals the blank background, where a
  // misplaced pixel wouldn't show.
  auto attribute = [&] { return static_cast<std::uint8_t>(1 + c.pick(15)); };
  int failures = 0;
  auto check = [&](const Drawing& g) {
    const auto result = compare(g);
    // Every mismatch is counted, but just the first ten are reported, so a broad regression
    // doesn't flood the log.
    if (!result && ++failures <= 10) ADD_FAILURE() << result.message();
  };
  // Braced lists evaluate their elements from left to right, so the random draws keep a fixed
  // order. Adding, removing or reordering a draw changes every drawing after it.
  for (int i = 0; i < 20000; ++i) check({Shape::kPset, c.next(), c.next(), 0, 0, attribute()});
  for (int i = 0; i < 20000; ++i) check({Shape::kLine, c.next(), c.next(), c.next(), c.next(), attribute()});
  for (int i = 0; i < 20000; ++i) {
    const Given given = c.pick(2) ? Given::kDouble : Given::kFloat;
    check({Shape::kPset, c.next(), c.next(), 0, 0, attribute(), given});
    check({Shape::kLine, c.next(), c.next(), c.next(), c.next(), attribute(), given});
  }
  // Lines through a point of the screen from ends up to far beyond it.
  for (int i = 0; i < 4000; ++i) {
    const long double px = c.pick(640), py = c.pick(480);
    const long double angle = std::uniform_real_distribution<double>(0, 6.2831853)(c.random());
    // Between 1 and just under 2^70, spread evenly over the powers of two, so short lines are
    // tried as often as far ones.
    const long double length = std::ldexp(1.0L + c.pick(1000) / 1000.0L, c.pick(70));
    const long double ux = std::rint(std::cos(angle) * length), uy = std::rint(std::sin(angle) * length);
    // The ends lie on opposite sides of the chosen pixel, so the line crosses the screen however
    // long it is. Half of the time the second end is moved by 0.5 onto a tie.
    check({Shape::kLine, px - ux, py - uy, px + ux + c.pick(2) * 0.5L, py + uy, attribute()});
  }
  // Lines from a point of the screen to anywhere.
  for (int i = 0; i < 4000; ++i) {
    // The casts are required: pick returns an int, and a braced list doesn't accept a non-constant
    // int for a long double.
    check({Shape::kLine, static_cast<long double>(c.pick(640)), static_cast<long double>(c.pick(480)), c.next(),
           c.next(), attribute()});
  }
  for (int i = 0; i < 6000; ++i) check({Shape::kBox, c.next(), c.next(), c.next(), c.next(), attribute()});
  for (int i = 0; i < 6000; ++i) check({Shape::kFillBox, c.next(), c.next(), c.next(), c.next(), attribute()});
  for (int i = 0; i < 6000; ++i) check({Shape::kCircle, c.next(), c.next(), c.radius(), 0, attribute()});
  // Circles that pass through the screen, of every radius.
  for (int i = 0; i < 2000; ++i) {
    const long double r = c.radius();
    const long double angle = std::uniform_real_distribution<double>(0, 6.2831853)(c.random());
    // The centre is set about one radius away from a random pixel of the screen, so the outline
    // passes near that pixel. Independent random centres and radii would seldom do so for large
    // circles.
    const long double cx = std::rint(c.pick(640) + std::cos(angle) * r);
    const long double cy = std::rint(c.pick(480) + std::sin(angle) * r);
    check({Shape::kCircle, cx, cy, r, 0, attribute()});
  }
  // Fails the test with the full count, including the mismatches beyond the ten reported.
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace pelmorvian
