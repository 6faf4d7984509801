// The plot pass.
#include "plot/plot_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "console/cp437.h"
#include "panels/color_marker.h"
#include "panels/command_bar.h"
#include "panels/side_panel.h"
#include "plot/curve_evaluation.h"
#include "plot/exact_double.h"
#include "plot/lanes.h"
#include "plot/sample_values.h"

namespace pelmorvian {
namespace {

// What a row that double cannot settle gives; a settled row is never NaN.
constexpr double kUnsettled = std::numeric_limits<double>::quiet_NaN();

// Whether v + 1 and v - 1 come out the same in double as in long double: where exact (0, or
// 2^-29 <= |v| < 2^52, where a single's bits and the unit's span at most 53), and for infinities
// and NaN.
bool stepsAgree(float v) {
  const float m = std::fabs(v);
  return !(m > 0 && m < 0x1p-29f) && !(m >= 0x1p52f && m < std::numeric_limits<float>::infinity());
}

// Connection or summation asked for with no secondary: the three tones, the message, Esc.
bool refuseUnlinked(Grapher& g) {
  const GrapherState& st = g.state;
  if (!((st.connection == 1 || st.summation == 1) && !isDefined(st.functions[2]))) return false;
  g.speaker.sound(1100, 1);
  g.speaker.sound(200, 1);
  g.speaker.sound(600, 1);
  g.screen.locate(27, 12);
  g.screen.color(12);
  g.screen.printLine("ERROR!!  LINKED FUNCTIONS SET WITHOUT"_cp);
  g.screen.tab(12);
  g.screen.printLine("SECONDARY FUNCTION.   PRESS ESC."_cp);
  if (RunObserver* const o = g.observer()) {
    o->error("ERROR!!  LINKED FUNCTIONS SET WITHOUT SECONDARY FUNCTION."_cp);
  }
  g.keyboard.waitForEsc();
  return true;
}

}  // namespace

void drawLegend(Screen& s, const GrapherState& st) {
  s.color(st.colorSet);
  for (float n = 1; n <= st.currentFunction; n += 1) {
    const FunctionSlot& f = slot(st, n);
    const int row = static_cast<int>(std::nearbyint(n));
    blankLegendCell(s, row + 2);
    s.printLineAt(row + 2, 3, functionTypeName(f.type));
    const float values[] = {f.amplitude, f.period, f.hShift, f.vShift};
    for (int k = 0; k < 4; ++k) {
      blankLegendCell(s, row + 5 + 3 * k);
      s.locate(row + 5 + 3 * k, 2);
      s.printNumber(values[k], true);
    }
  }
}

void drawShiftGuides(Screen& screen, const GraphArea& a, const FunctionSlot& f) {
  if (f.hShift != 0) {
    const long double x = a.centreX - static_cast<long double>(f.hShift) * (a.right - a.left) / 1440;
    for (float y = a.top; y <= a.bottom; y += 2) screen.pset(x, y, 8);
  }
  if (f.vShift != 0) {
    const long double y = a.centreY - static_cast<long double>(a.bottom - a.top) * f.vShift / 8;
    for (float x = a.left; x <= a.right; x += 2) screen.pset(x, y, 8);
  }
}

BarRows<long double> connectionBarReference(const GraphArea& a, float p, float s) {
  const float yP = static_cast<float>(static_cast<long double>(a.centreY) - p);
  const float yS = static_cast<float>(static_cast<long double>(a.centreY) - s);
  float lo = yP, hi = yP;
  if (yS < yP) lo = yS;
  if (yS > yP) hi = yS;
  if (lo + 1.0L < a.top) lo = a.top + 1;
  if (hi + 1.0L < a.top) hi = a.top + 1;
  if (lo + 1.0L > a.bottom) lo = a.bottom - 1;
  if (hi + 1.0L > a.bottom) hi = a.bottom - 1;
  return {lo + 1.0L, hi - 1.0L};
}

namespace {

[[gnu::always_inline]] inline BarRows<double> barInDouble(const GraphArea& a, float p, float s) {
  const double c = a.centreY;
  // A double difference of singles rounded to single is the correctly rounded difference, and so is
  // the long double one: rounding twice loses nothing from 2 x 24 + 2 bits on (Figueroa).
  const float yP = static_cast<float>(c - static_cast<double>(p));
  const float yS = static_cast<float>(c - static_cast<double>(s));
  float lo = yP, hi = yP;
  if (yS < yP) lo = yS;
  if (yS > yP) hi = yS;
  const float above = a.top + 1;
  const float below = a.bottom - 1;
  // An end of 2^52 or more beside edges within 2^50 has the same sign after either type's + 1, which
  // alone decides its comparisons with the edges, and a clamp replaces it.
  const bool nearEdges = std::fabs(a.top) <= 0x1p50f && std::fabs(a.bottom) <= 0x1p50f;
  auto agrees = [nearEdges](float v) { return stepsAgree(v) || (nearEdges && std::fabs(v) >= 0x1p52f); };
  if (!(agrees(lo) && agrees(hi) && stepsAgree(above) && stepsAgree(below))) return {kUnsettled, kUnsettled};
  if (lo + 1.0 < a.top) lo = above;
  if (hi + 1.0 < a.top) hi = above;
  if (lo + 1.0 > a.bottom) lo = below;
  if (hi + 1.0 > a.bottom) hi = below;
  return {lo + 1.0, hi - 1.0};
}

}  // namespace

BarRows<double> connectionBarInDouble(const GraphArea& a, float p, float s) { return barInDouble(a, p, s); }

float summationRowReference(const GraphArea& a, float p, float s) {
  const long double c = a.centreY;
  float y = static_cast<float>(((c - p) + (c - s)) / 2);
  if (y > a.bottom) y = a.bottom;
  return y;
}

namespace {

[[gnu::always_inline]] inline float sumRowInDouble(const GraphArea& a, float p, float s) {
  const double c = a.centreY;
  const double fromP = c - static_cast<double>(p);
  const double fromS = c - static_cast<double>(s);
  const double sum = fromP + fromS;
  // The half of a sum of singles, a multiple of 2^-149, is exact in either type.
  float y = static_cast<float>(sum / 2);
  // Exact differences and sum are the reference's own: one rounding to the same single.
  const bool exact = sumError(c, -static_cast<double>(p), fromP) == 0 &&
                     sumError(c, -static_cast<double>(s), fromS) == 0 && sumError(fromP, fromS, sum) == 0;
  if (!exact) {
    // Otherwise, three roundings each, the two types' halves lie within (2^-53 + 2^-64)(|fromP| +
    // |fromS|) of each other and a little more; eight times that covers also the roundings of the
    // ends below. Where both ends round to one single, so does the reference. An inexact operation
    // on multiples of 2^-149 gives 2^-96 or more, so the ends about a zero round apart.
    const double bound = 0x1p-50 * (std::fabs(fromP) + std::fabs(fromS));
    const double half = sum / 2;
    if (!(bound < std::numeric_limits<double>::infinity()) ||
        static_cast<float>(half - bound) != static_cast<float>(half + bound)) {
      return std::numeric_limits<float>::quiet_NaN();
    }
  }
  if (y > a.bottom) y = a.bottom;
  return y;
}

}  // namespace

float summationRowInDouble(const GraphArea& a, float p, float s) { return sumRowInDouble(a, p, s); }

void drawConnectionBar(Screen& screen, const GrapherState& state, float px, float p, float s) {
  const GraphArea& a = state.graphArea;
  const double attribute = state.colorSet + 8;
  const BarRows<double> rows = connectionBarInDouble(a, p, s);
  if (!std::isnan(rows.from)) {
    screen.line(px, rows.from, px, rows.to, attribute);
    return;
  }
  const BarRows<long double> reference = connectionBarReference(a, p, s);
  screen.line(static_cast<long double>(px), reference.from, static_cast<long double>(px), reference.to, attribute);
}

void drawSummationDot(Screen& screen, const GrapherState& state, float px, float p, float s) {
  const GraphArea& a = state.graphArea;
  float y = summationRowInDouble(a, p, s);
  if (std::isnan(y)) y = summationRowReference(a, p, s);
  screen.pset(px, y, state.colorSet + 8);
}

namespace {

// The pixels of one column drawn in a buffer and written back once, rows lo to hi; the rows
// between the ends of what was drawn are read from the screen first, so the write-back leaves
// them as they were. Kept back until the column changes where polls show nothing, else written
// after every sample. The destructor writes what is left, also when a poll ends the program.
class ColumnPainter {
 public:
  ColumnPainter(Screen& screen, bool keepBack) : screen_(screen), keepBack_(keepBack) {}
  ColumnPainter(const ColumnPainter&) = delete;
  ColumnPainter& operator=(const ColumnPainter&) = delete;
  ~ColumnPainter() { flush(); }

  void dot(int x, int y, std::uint8_t a) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
    take(x, y, y);
    pixels_[static_cast<std::size_t>(y)] = a;
  }
  // A vertical line between two rounded rows, clipped as the Screen clips it.
  void bar(int x, int y1, int y2, std::uint8_t a) {
    if (x < 0 || x >= kScreenWidth) return;
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
    if (top > bottom) return;
    take(x, top, bottom);
    fill(&pixels_[static_cast<std::size_t>(top)], static_cast<std::size_t>(bottom - top) + 1, a);
  }
  void sampleDone() {
    if (!keepBack_) flush();
  }
  void flush() {
    if (low_ <= high_) screen_.putColumn(column_, low_, &pixels_[static_cast<std::size_t>(low_)], high_ - low_ + 1);
    low_ = 0;
    high_ = -1;
  }

 private:
  // Makes rows top to bottom of column x part of the buffer; the caller draws all of them.
  void take(int x, int top, int bottom) {
    if (x == column_ && top >= low_ && bottom <= high_) return;  // most samples of a column
    extend(x, top, bottom);
  }
  [[gnu::noinline]] void extend(int x, int top, int bottom) {
    if (x != column_) {
      flush();
      column_ = x;
    }
    if (low_ > high_) {
      low_ = top;
      high_ = bottom;
      return;
    }
    const Framebuffer& fb = screen_.framebuffer();
    for (int y = bottom + 1; y < low_; ++y) pixels_[static_cast<std::size_t>(y)] = fb.at(x, y);
    for (int y = high_ + 1; y < top; ++y) pixels_[static_cast<std::size_t>(y)] = fb.at(x, y);
    low_ = std::min(low_, top);
    high_ = std::max(high_, bottom);
  }

  // memset's start costs more than a bar: whole 16-byte stores, the last one overlapping.
  static void fill(std::uint8_t* p, std::size_t n, std::uint8_t a) {
    if (n < 16) {
      for (std::size_t k = 0; k < n; ++k) p[k] = a;
      return;
    }
    std::array<std::uint8_t, 16> pattern;
    pattern.fill(a);
    for (std::size_t k = 0; k + 16 < n; k += 16) std::memcpy(p + k, pattern.data(), 16);
    std::memcpy(p + n - 16, pattern.data(), 16);
  }

  Screen& screen_;
  bool keepBack_;
  int column_ = -1;
  int low_ = 0;
  int high_ = -1;
  std::array<std::uint8_t, kScreenHeight> pixels_{};
};

// Samples evaluated and drawn at a time.
constexpr std::size_t kChunk = 512;

// A chunk's pixels, sample by sample: the column, the rows of the dot, of the bar's ends and of
// the summation dot; kNoPixel for what is not drawn. `slow` where plainRows leaves them to the
// double paths.
struct ChunkRows {
  std::array<int, kChunk> column;
  std::array<int, kChunk> dot;
  std::array<int, kChunk> from;
  std::array<int, kChunk> to;
  std::array<int, kChunk> sum;
  std::array<int, kChunk> slow;
};

// The nearest whole number, ties to even, of |v| < 2^51.
inline int plainPixel(double v) { return static_cast<int>((v + 0x1.8p52) - 0x1.8p52); }

// The rows of samples whose arithmetic is plainly exact in double, four at a time (plot/lanes.h): the dot's row c - s
// where that difference is exact; the bar's where its ends and the edges step by 1 exactly (stepsAgree) and are finite;
// the summation dot's where its differences and sum are exact and its row within reach. There they are the double
// paths' own results (screenY, barInDouble, sumRowInDouble), which equal the references. Only the first `pairs` samples
// have a primary value. Returns whether any sample is marked slow.
PELMORVIAN_LANE_HELPER lanes::Ints wholeLanes(lanes::Doubles v) {
  const lanes::Doubles shifter = lanes::splat(0x1.8p52);
  return __builtin_convertvector((v + shifter) - shifter, lanes::Ints);
}
PELMORVIAN_LANE_HELPER lanes::Doubles loadLanes(const float* from) {
  lanes::Singles v;
  std::memcpy(&v, from, sizeof v);
  return __builtin_convertvector(v, lanes::Doubles);
}
PELMORVIAN_LANE_HELPER void storeLanes(int* to, lanes::Ints v) { std::memcpy(to, &v, sizeof v); }
PELMORVIAN_LANE_HELPER lanes::Ints narrowLanes(lanes::Bits m) { return __builtin_convertvector(m, lanes::Ints); }
// Whether v + 1 and v - 1 are exact in double: stepsAgree's ranges, finite.
PELMORVIAN_LANE_HELPER lanes::Bits stepsExactly(lanes::Doubles v) {
  using namespace lanes;
  const Doubles m = magnitude(v);
  return mask(m == splat(0)) | (mask(m >= splat(0x1p-29)) & mask(m < splat(0x1p52)));
}

// kVectors: four samples at a time where the build or the CPU has vectors wide enough, the rest
// one by one; the same arithmetic either way.
template <bool kVectors>
PELMORVIAN_LANE_HELPER bool plainRowsOf(const GraphArea& a, const float* values, const float* primaries, std::size_t n,
                                        std::size_t pairs, bool bars, bool sums, ChunkRows& rows) {
  const double c = a.centreY;
  const double top = a.top;
  const double bottom = a.bottom;
  const float above = a.top + 1;
  const float below = a.bottom - 1;
  // Rows within reach round as the Screen rounds them (it clamps beyond 2^20); a bar's clamped
  // ends lie within 2 of the edges, a visible dot between 0 and 2c.
  const double reach = 0x1p19;
  const bool plainArea = stepsAgree(above) && stepsAgree(below) && std::fabs(top) < reach &&
                         std::fabs(bottom) < reach && std::fabs(c) < reach;
  if (!plainArea) {
    rows.slow.fill(-1);
    return true;
  }
  using namespace lanes;
  const Doubles vc = splat(c);
  const Ints noPixel = {Screen::kNoPixel, Screen::kNoPixel, Screen::kNoPixel, Screen::kNoPixel};
  Ints anySlow = {0, 0, 0, 0};
  int slow = 0;
  // A linked pair with both options, every sample with its primary: all rows of a block at once.
  const bool fused = kVectors && pairs == n && bars && sums;
  const std::size_t blocks = kVectors ? n - n % kLanes : 0;
  const std::size_t pairBlocks = kVectors && !fused ? pairs - pairs % kLanes : 0;
  const Doubles vAbove = splat(above), vBelow = splat(below), vTop = splat(top), vBottom = splat(bottom);
  for (std::size_t j = 0; fused && j < blocks; j += kLanes) {
    const Doubles s = loadLanes(values + j);
    const Doubles p = loadLanes(primaries + j);
    const Doubles fromS = vc - s;
    const Doubles fromP = vc - p;
    const Doubles sPart = fromS - vc;
    const Doubles pPart = fromP - vc;
    const Bits exactS = mask((vc - (fromS - sPart)) - (s + sPart) == splat(0));
    const Bits visible = mask(s >= splat(-c)) & mask(s <= vc);
    const Ints shown = narrowLanes(visible);
    storeLanes(&rows.dot[j], (wholeLanes(pick(visible, fromS, splat(0))) & shown) | (noPixel & ~shown));
    // The bar.
    const Doubles yP = asSingles(fromP);
    const Doubles yS = asSingles(fromS);
    Doubles lo = pick(mask(yS < yP), yS, yP);
    Doubles hi = pick(mask(yS > yP), yS, yP);
    const Bits plainBar = stepsExactly(lo) & stepsExactly(hi);
    lo = pick(mask(lo + splat(1) < vTop), vAbove, lo);
    hi = pick(mask(hi + splat(1) < vTop), vAbove, hi);
    lo = pick(mask(lo + splat(1) > vBottom), vBelow, lo);
    hi = pick(mask(hi + splat(1) > vBottom), vBelow, hi);
    storeLanes(&rows.from[j], wholeLanes(pick(plainBar, lo + splat(1), splat(0))));
    storeLanes(&rows.to[j], wholeLanes(pick(plainBar, hi - splat(1), splat(0))));
    // The summation dot.
    const Doubles total = fromP + fromS;
    const Doubles tPart = total - fromP;
    const Bits exactSum = exactS & mask((vc - (fromP - pPart)) - (p + pPart) == splat(0)) &
                          mask((fromP - (total - tPart)) + (fromS - tPart) == splat(0));
    Doubles row = asSingles(total / splat(2));
    row = pick(mask(row > vBottom), vBottom, row);
    const Bits plainSum = exactSum & mask(magnitude(row) < splat(reach));
    storeLanes(&rows.sum[j], wholeLanes(pick(plainSum, row, splat(0))));
    const Ints unsure = narrowLanes((visible & ~exactS) | ~plainBar | ~plainSum);
    storeLanes(&rows.slow[j], unsure);
    anySlow |= unsure;
  }
  for (std::size_t j = 0; !fused && j < blocks; j += kLanes) {
    const Doubles s = loadLanes(values + j);
    const Doubles y = vc - s;
    const Doubles sPart = y - vc;
    const Bits exact = mask((vc - (y - sPart)) - (s + sPart) == splat(0));
    const Bits visible = mask(s >= splat(-c)) & mask(s <= vc);
    const Ints shown = narrowLanes(visible);
    storeLanes(&rows.dot[j], (wholeLanes(pick(visible, y, splat(0))) & shown) | (noPixel & ~shown));
    const Ints unsure = narrowLanes(visible & ~exact);
    storeLanes(&rows.slow[j], unsure);
    anySlow |= unsure;
  }
  for (std::size_t j = blocks; j < n; ++j) {
    const double s = values[j];
    const double y = c - s;
    const double sPart = y - c;
    const bool exact = (c - (y - sPart)) - (s + sPart) == 0;
    const bool visible = s >= -c && s <= c;
    rows.dot[j] = visible ? plainPixel(y) : Screen::kNoPixel;
    rows.slow[j] = visible && !exact ? -1 : 0;
    slow |= rows.slow[j];
  }
  // When fused, the blocks are done and the tails below start after them.
  const std::size_t pairTail = fused ? blocks : pairBlocks;
  if (bars) {
    for (std::size_t j = 0; j < pairBlocks; j += kLanes) {
      const Doubles yP = asSingles(vc - loadLanes(primaries + j));
      const Doubles yS = asSingles(vc - loadLanes(values + j));
      Doubles lo = pick(mask(yS < yP), yS, yP);
      Doubles hi = pick(mask(yS > yP), yS, yP);
      const Bits plain = stepsExactly(lo) & stepsExactly(hi);
      lo = pick(mask(lo + splat(1) < vTop), vAbove, lo);
      hi = pick(mask(hi + splat(1) < vTop), vAbove, hi);
      lo = pick(mask(lo + splat(1) > vBottom), vBelow, lo);
      hi = pick(mask(hi + splat(1) > vBottom), vBelow, hi);
      storeLanes(&rows.from[j], wholeLanes(pick(plain, lo + splat(1), splat(0))));
      storeLanes(&rows.to[j], wholeLanes(pick(plain, hi - splat(1), splat(0))));
      Ints unsure;
      std::memcpy(&unsure, &rows.slow[j], sizeof unsure);
      unsure |= narrowLanes(~plain);
      storeLanes(&rows.slow[j], unsure);
      anySlow |= unsure;
    }
    for (std::size_t j = pairTail; j < pairs; ++j) {
      const float yP = static_cast<float>(c - static_cast<double>(primaries[j]));
      const float yS = static_cast<float>(c - static_cast<double>(values[j]));
      float lo = yS < yP ? yS : yP;
      float hi = yS > yP ? yS : yP;
      const float mLo = std::fabs(lo);
      const float mHi = std::fabs(hi);
      // stepsAgree's ranges, finite: NaN and infinities go the long way.
      const bool plain =
          (mLo == 0 || (mLo >= 0x1p-29f && mLo < 0x1p52f)) && (mHi == 0 || (mHi >= 0x1p-29f && mHi < 0x1p52f));
      lo = lo + 1.0 < top ? above : lo;
      hi = hi + 1.0 < top ? above : hi;
      lo = lo + 1.0 > bottom ? below : lo;
      hi = hi + 1.0 > bottom ? below : hi;
      rows.from[j] = plain ? plainPixel(lo + 1.0) : 0;
      rows.to[j] = plain ? plainPixel(hi - 1.0) : 0;
      rows.slow[j] |= plain ? 0 : -1;
      slow |= rows.slow[j];
    }
  }
  if (sums) {
    for (std::size_t j = 0; j < pairBlocks; j += kLanes) {
      const Doubles p = loadLanes(primaries + j);
      const Doubles s = loadLanes(values + j);
      const Doubles fromP = vc - p;
      const Doubles fromS = vc - s;
      const Doubles total = fromP + fromS;
      const Doubles pPart = fromP - vc;
      const Doubles sPart = fromS - vc;
      const Doubles tPart = total - fromP;
      const Bits exact = mask((vc - (fromP - pPart)) - (p + pPart) == splat(0)) &
                         mask((vc - (fromS - sPart)) - (s + sPart) == splat(0)) &
                         mask((fromP - (total - tPart)) + (fromS - tPart) == splat(0));
      Doubles row = asSingles(total / splat(2));
      row = pick(mask(row > vBottom), vBottom, row);
      const Bits plain = exact & mask(magnitude(row) < splat(reach));
      storeLanes(&rows.sum[j], wholeLanes(pick(plain, row, splat(0))));
      Ints unsure;
      std::memcpy(&unsure, &rows.slow[j], sizeof unsure);
      unsure |= narrowLanes(~plain);
      storeLanes(&rows.slow[j], unsure);
      anySlow |= unsure;
    }
    for (std::size_t j = pairTail; j < pairs; ++j) {
      const double p = primaries[j];
      const double s = values[j];
      const double fromP = c - p;
      const double fromS = c - s;
      const double total = fromP + fromS;
      const double pPart = fromP - c;
      const double sPart = fromS - c;
      const double tPart = total - fromP;
      const bool exact = (c - (fromP - pPart)) - (p + pPart) == 0 && (c - (fromS - sPart)) - (s + sPart) == 0 &&
                         (fromP - (total - tPart)) + (fromS - tPart) == 0;
      float row = static_cast<float>(total / 2);
      row = row > a.bottom ? a.bottom : row;
      const bool plain = exact && std::fabs(row) < static_cast<float>(reach);
      rows.sum[j] = plain ? plainPixel(row) : 0;
      rows.slow[j] |= plain ? 0 : -1;
      slow |= rows.slow[j];
    }
  }
  for (std::size_t k = 0; k < kLanes; ++k) slow |= anySlow[k];
  return slow != 0;
}

bool plainRowsOneByOne(const GraphArea& a, const float* values, const float* primaries, std::size_t n,
                       std::size_t pairs, bool bars, bool sums, ChunkRows& rows) {
  return plainRowsOf<false>(a, values, primaries, n, pairs, bars, sums, rows);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] bool plainRowsAvx2(const GraphArea& a, const float* values, const float* primaries,
                                           std::size_t n, std::size_t pairs, bool bars, bool sums, ChunkRows& rows) {
  return plainRowsOf<true>(a, values, primaries, n, pairs, bars, sums, rows);
}
#endif

// SSE2 and wider vectors than it has lower poorly; SIMD128 well.
bool plainRows(const GraphArea& a, const float* values, const float* primaries, std::size_t n, std::size_t pairs,
               bool bars, bool sums, ChunkRows& rows) {
#if defined(__x86_64__)
  if (sinePath() == SinePath::kAvx2) return plainRowsAvx2(a, values, primaries, n, pairs, bars, sums, rows);
#elif defined(__wasm_simd128__)
  if (sinePath() == SinePath::kSimd128) return plainRowsOf<true>(a, values, primaries, n, pairs, bars, sums, rows);
#endif
  return plainRowsOneByOne(a, values, primaries, n, pairs, bars, sums, rows);
}

// The rows of a chunk, plain or by the double paths and their references. Apart from the pass, which
// polls: Asyncify instruments a function that can reach a wait, and its vector arithmetic with it.
[[gnu::noinline]] void chunkRows(const GraphArea& area, const float* values, const float* primaries, std::size_t n,
                                 std::size_t pairs, bool bars, bool sums, ChunkRows& rows) {
  if (!plainRows(area, values, primaries, n, pairs, bars, sums, rows)) return;
  // The few the plain arithmetic cannot answer.
  for (std::size_t j = 0; j < n; ++j) {
    if (!rows.slow[j]) continue;
    const float s = values[j];
    rows.dot[j] = Screen::kNoPixel;
    if (isVisible(s, area)) {
      const double y = screenY(s, area);
      rows.dot[j] = std::isnan(y) ? Screen::pixelOf(screenYReference(s, area)) : Screen::pixelOf(y);
    }
    if (j >= pairs) continue;
    const float p = primaries[j];
    if (bars) {
      const BarRows<double> bar = barInDouble(area, p, s);
      if (!std::isnan(bar.from)) {
        rows.from[j] = Screen::pixelOf(bar.from);
        rows.to[j] = Screen::pixelOf(bar.to);
      } else {
        const BarRows<long double> reference = connectionBarReference(area, p, s);
        rows.from[j] = Screen::pixelOf(reference.from);
        rows.to[j] = Screen::pixelOf(reference.to);
      }
    }
    if (sums) {
      float y = sumRowInDouble(area, p, s);
      if (std::isnan(y)) y = summationRowReference(area, p, s);
      rows.sum[j] = Screen::pixelOf(static_cast<double>(y));
    }
  }
}

// A chunk drawn in order, a poll a sample; false after Esc. With no destructor of its own here, the
// Asyncify build's JavaScript exceptions need no landing pad, so the polls are plain calls rather
// than a trip through JavaScript each.
[[gnu::noinline]] bool drawChunk(Grapher& g, ColumnPainter& painter, const ChunkRows& rows, const float* values,
                                 std::size_t n, std::size_t pairs, std::size_t first, std::uint8_t dotPixel,
                                 std::uint8_t pairPixel) {
  GrapherState& st = g.state;
  const bool bars = st.connection == 1;
  const bool sums = st.summation == 1;
  const bool primary = st.currentFunction == 1;
  for (std::size_t j = 0; j < n; ++j) {
    const int column = rows.column[j];
    painter.dot(column, rows.dot[j], dotPixel);
    if (j < pairs) {
      if (bars && rows.from[j] != Screen::kNoPixel && rows.to[j] != Screen::kNoPixel) {
        painter.bar(column, rows.from[j], rows.to[j], pairPixel);
      }
      if (sums) painter.dot(column, rows.sum[j], pairPixel);
    }
    if (primary && first + j < st.primarySamples.size()) st.primarySamples[first + j] = values[j];
    painter.sampleDone();
    if (const Key key = g.keyboard.poll(); !key.isNone()) {
      if (key.isChar(kEscChar)) {
        painter.flush();
        g.speaker.sound(100, 4);
        return false;
      }
      g.keyboard.ignore(key);
    }
  }
  return true;
}

}  // namespace

void plotCurve(Grapher& g) {
  GrapherState& st = g.state;
  const float dpr = degreesPerRadian();
  drawLegend(g.screen, st);
  showStatus(g.screen, st);
  clearMessageArea(g.screen);
  if (refuseUnlinked(g)) return;
  drawColorMarker(g.screen, st.colorSet);
  g.screen.locate(28, 20);
  g.screen.color(13);
  g.screen.printLine("PLOTTING DATA..."_cp);

  const FunctionSlot& f = slot(st, st.currentFunction);
  const GraphArea& area = st.graphArea;
  const SampleGrid grid = makeSampleGrid(st.density, area);
  const CurveCoefficients coefficients = makeCurveCoefficients(f, area);
  drawShiftGuides(g.screen, area, f);

  const bool secondary = st.currentFunction == 2;
  const bool primary = st.currentFunction == 1;
  const double dotAttribute = st.colorSet;
  const double pairAttribute = st.colorSet + 8;
  const bool pairDrawn = secondary && (st.connection == 1 || st.summation == 1);
  const std::optional<std::uint8_t> dotPixel = Screen::attributeOf(dotAttribute);
  const std::optional<std::uint8_t> pairPixel = Screen::attributeOf(pairAttribute);
  // An attribute that ends the program ends it where the Screen's own drawing does.
  const bool painted = dotPixel && (pairPixel || !pairDrawn);
  ColumnPainter painter(g.screen, !g.keyboard.showsWhilePolling());

  // The values depend on nothing the loop does: a chunk of them at a time, in vectors.
  std::array<float, kChunk> xs;
  std::array<float, kChunk> columns;
  std::array<float, kChunk> values;
  ChunkRows rows;
  float x = grid.firstX;
  float px = grid.firstPixelX;
  std::size_t first = 0;  // the chunk's first sample index
  while (x <= grid.lastX) {
    std::size_t n = 0;
    // The accumulations wait on each other; the columns' rounding fills the wait.
    for (; n < kChunk && x <= grid.lastX; ++n, x += grid.xStep, px += grid.pixelStep) {
      xs[n] = x;
      columns[n] = px;
      rows.column[n] = Screen::pixelOf(static_cast<double>(px));
    }
    evaluateSamples(coefficients, f.type, dpr, std::span(xs.data(), n), std::span(values.data(), n));
    if (!painted) {
      for (std::size_t j = 0; j < n; ++j) {
        const std::size_t k = first + j;
        const float s = values[j];
        if (isVisible(s, area)) {
          const double y = screenY(s, area);
          if (std::isnan(y)) {
            g.screen.pset(static_cast<long double>(columns[j]), screenYReference(s, area), dotAttribute);
          } else {
            g.screen.pset(columns[j], y, dotAttribute);
          }
        }
        // The grid never has more samples than the buffer; the check keeps any density safe.
        const bool stored = k < st.primarySamples.size();
        if (secondary && stored) {
          const float p = st.primarySamples[k];
          if (st.connection == 1) drawConnectionBar(g.screen, st, columns[j], p, s);
          if (st.summation == 1) drawSummationDot(g.screen, st, columns[j], p, s);
        }
        if (primary && stored) st.primarySamples[k] = s;
        if (const Key key = g.keyboard.poll(); !key.isNone()) {
          if (key.isChar(kEscChar)) {
            g.speaker.sound(100, 4);
            return;
          }
          g.keyboard.ignore(key);
        }
      }
      first += n;
      continue;
    }
    // The chunk's pixels first, from the values alone; then the drawing in order, a poll a sample.
    const std::size_t pairs =
        secondary ? std::min(n, st.primarySamples.size() - std::min(first, st.primarySamples.size())) : 0;
    chunkRows(area, values.data(), st.primarySamples.data() + std::min(first, st.primarySamples.size()), n, pairs,
              st.connection == 1, st.summation == 1, rows);
    if (!drawChunk(g, painter, rows, values.data(), n, pairs, first, *dotPixel, pairPixel.value_or(0))) return;
    first += n;
  }
}

}  // namespace pelmorvian
