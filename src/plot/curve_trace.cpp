// The traced curves: values by the plot's arithmetic, marks found between whole degrees.
#include "plot/curve_trace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "console/number_format.h"
#include "plot/curve_evaluation.h"

namespace pelmorvian {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kScreenUnits = 4;  // the graph shows -4 to 4

std::size_t indexOf(int x) { return static_cast<std::size_t>(x - kTraceFirstX); }
int xOf(std::size_t k) { return kTraceFirstX + static_cast<int>(k); }

// Poles of one function: at x itself, or strictly between x - 1 and x (then the nearer whole degree).
struct PoleFinder {
  CurveCoefficients c;
  FunctionType type;
  std::optional<long double> offset = poleOffset(type);

  long double q(long double x) const { return (sampleAngle(c, x) - *offset) / 180; }
  bool at(int x) const { return isPoleAngle(type, sampleAngle(c, x)); }
  struct Between {
    int nearest;  // whole degree
    long double place;
  };
  // A pole in (x - 1, x), or nothing.
  std::optional<Between> between(int x) const {
    if (!offset) return std::nullopt;
    long double q0 = q(x - 1);
    long double q1 = q(x);
    if (!std::isfinite(q0) || !std::isfinite(q1) || q0 == q1) return std::nullopt;
    const bool rising = q1 > q0;
    const long double lo = rising ? q0 : q1;
    const long double hi = rising ? q1 : q0;
    const long double n = std::floor(lo) + 1;  // the first whole number above lo
    if (!(n < hi)) return std::nullopt;
    const long double t = (n - q0) / (q1 - q0);  // how far from x - 1 the pole lies
    return Between{t < 0.5L ? x - 1 : x, x - 1 + t};
  }
};

float toUnits(long double pixels, const GraphArea& area) {
  return static_cast<float>(pixels / ((static_cast<long double>(area.bottom) - area.top) / 8));
}

// One function over the whole degrees of the graph: its values in pixels as its plot pass computes
// them (NaN at a pole), and where a pole lies between two degrees.
struct FunctionPoints {
  std::array<float, kTracePoints> pixels{};
  std::array<bool, kTracePoints> poleBefore{};  // a pole in (x - 1, x)
  std::array<std::uint8_t, kTracePoints> poleMarks{};
  std::array<float, kTracePoints> poleAt{};

  FunctionPoints(const FunctionSlot& f, const GraphArea& area) {
    const PoleFinder poles{makeCurveCoefficients(f, area), f.type};
    const float dpr = degreesPerRadian();
    for (std::size_t k = 0; k < kTracePoints; ++k) {
      const int x = xOf(k);
      pixels[k] = poles.at(x) ? kNaN : evaluateSample(poles.c, f.type, static_cast<float>(x), dpr);
      if (std::isnan(pixels[k])) {
        poleMarks[k] |= kPoleMark;
        poleAt[k] = static_cast<float>(x);
      }
      if (k == 0) continue;
      if (const std::optional<PoleFinder::Between> pole = poles.between(x)) {
        poleBefore[k] = true;
        poleMarks[indexOf(pole->nearest)] |= kPoleMark;
        poleAt[indexOf(pole->nearest)] = static_cast<float>(pole->place);
      }
    }
  }
};

bool audible(float y) { return std::fabs(y) <= kScreenUnits; }  // false for NaN

// Whether a pole lies in [from, to] (indices), at a point or between two of them.
bool poleNear(const CurveTrace& t, const std::array<bool, kTracePoints>& poleBefore, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k <= to; ++k) {
    if ((t.marks[k] & kPoleMark) || (k > from && poleBefore[k])) return true;
  }
  return false;
}

void markZeros(CurveTrace& t, const std::array<bool, kTracePoints>& poleBefore) {
  for (std::size_t k = 0; k < kTracePoints; ++k) {
    const float y = t.y[k];
    if (y == 0) {
      t.marks[k] |= kZeroMark;
      t.zeroAt[k] = static_cast<float>(xOf(k));
    }
    if (k == 0) continue;
    const float before = t.y[k - 1];
    if (!std::isfinite(y) || !std::isfinite(before) || before == 0 || y == 0) continue;
    if ((before < 0) == (y < 0) || poleNear(t, poleBefore, k - 1, k)) continue;
    // The nearer of the two degrees; the place where the line between them crosses the axis.
    const std::size_t at = std::fabs(before) < std::fabs(y) ? k - 1 : k;
    t.marks[at] |= kZeroMark;
    t.zeroAt[at] = static_cast<float>(xOf(k - 1) + static_cast<double>(before) / (static_cast<double>(before) - y));
  }
}

// A run of equal values higher (lower) than the values on both sides is a maximum (minimum), at
// the run's middle.
void markExtremes(CurveTrace& t, const std::array<bool, kTracePoints>& poleBefore) {
  std::size_t k = 1;
  while (k + 1 < kTracePoints) {
    const float v = t.y[k];
    std::size_t end = k;
    while (end + 1 < kTracePoints && t.y[end + 1] == v) ++end;
    if (end + 1 < kTracePoints && std::isfinite(v)) {
      const float left = t.y[k - 1];
      const float right = t.y[end + 1];
      if (std::isfinite(left) && std::isfinite(right) && !poleNear(t, poleBefore, k - 1, end + 1)) {
        const std::size_t middle = k + (end - k) / 2;
        const bool maximum = left < v && right < v;
        const bool minimum = left > v && right > v;
        if (maximum) t.marks[middle] |= kMaximumMark;
        if (minimum) t.marks[middle] |= kMinimumMark;
        // A run's middle; a single point's, the top of the parabola through it and its neighbours.
        double place = (xOf(k) + xOf(end)) / 2.0;
        if (end == k) {
          const double l = left;
          const double r = right;
          place += (l - r) / (2 * (l - 2 * static_cast<double>(v) + r));
        }
        if (maximum || minimum) t.extremeAt[middle] = static_cast<float>(place);
      }
    }
    k = end + 1;
  }
}

// A value as the side panel shows it, without its blanks.
std::string shownNumber(float v) {
  std::string s = formatNumber(v);
  const auto first = s.find_first_not_of(' ');
  const auto last = s.find_last_not_of(' ');
  return first == std::string::npos ? s : s.substr(first, last - first + 1);
}

std::string degrees(int x) { return std::to_string(x) + "\u00B0"; }

}  // namespace

std::string_view tracedCurveName(TracedCurve curve) {
  switch (curve) {
    case TracedCurve::kPrimary:
      return "Primary";
    case TracedCurve::kSecondary:
      return "Secondary";
    case TracedCurve::kSummation:
      return "Summation";
  }
  return {};
}

std::vector<TracedCurve> shownCurves(const GrapherState& st) {
  std::vector<TracedCurve> shown;
  if (isDefined(st.functions[1])) {
    shown.push_back(TracedCurve::kPrimary);
    if (st.currentFunction == 2 && isDefined(st.functions[2])) {
      shown.push_back(TracedCurve::kSecondary);
      if (st.summation == 1) shown.push_back(TracedCurve::kSummation);
    }
  }
  return shown;
}

std::vector<CurveTrace> traceCurves(const GrapherState& st) {
  const std::vector<TracedCurve> shown = shownCurves(st);
  std::vector<CurveTrace> curves;
  curves.reserve(shown.size());
  if (shown.empty()) return curves;
  const GraphArea& area = st.graphArea;
  std::optional<FunctionPoints> points[2];
  points[0].emplace(st.functions[1], area);
  if (shown.size() > 1) points[1].emplace(st.functions[2], area);
  for (const TracedCurve c : shown) {
    CurveTrace& t = curves.emplace_back();
    t.curve = c;
    std::array<bool, kTracePoints> poleBefore{};
    for (std::size_t k = 0; k < kTracePoints; ++k) {
      if (c == TracedCurve::kSummation) {
        // The summation dot stands at the mean of the two curves' rows.
        const long double mean = (static_cast<long double>(points[0]->pixels[k]) + points[1]->pixels[k]) / 2;
        t.y[k] = toUnits(static_cast<float>(mean), area);
        t.marks[k] = points[0]->poleMarks[k] | points[1]->poleMarks[k];
        t.poleAt[k] = points[0]->poleMarks[k] ? points[0]->poleAt[k] : points[1]->poleAt[k];
        poleBefore[k] = points[0]->poleBefore[k] || points[1]->poleBefore[k];
      } else {
        const FunctionPoints& f = *points[c == TracedCurve::kPrimary ? 0 : 1];
        t.y[k] = toUnits(f.pixels[k], area);
        t.marks[k] = f.poleMarks[k];
        t.poleAt[k] = f.poleAt[k];
        poleBefore[k] = f.poleBefore[k];
      }
    }
    markZeros(t, poleBefore);
    markExtremes(t, poleBefore);
  }
  return curves;
}

namespace {

std::string lineWith(std::string (*number)(float), const CurveTrace& curve, int fromX, int toX) {
  const std::size_t to = indexOf(toX);
  const float y = curve.y[to];
  std::string line = std::string(tracedCurveName(curve.curve)) + " at x = " + degrees(toX) + ": ";
  line += std::isnan(y) ? "y undefined" : "y = " + number(y);
  // Marks reached or passed: the points after the start up to the end, either way.
  std::uint8_t marks = 0;
  if (fromX == toX) {
    marks = curve.marks[to];
  } else {
    const std::size_t from = indexOf(fromX);
    const std::size_t lo = fromX < toX ? from + 1 : to;
    const std::size_t hi = fromX < toX ? to : from - 1;
    for (std::size_t k = lo; k <= hi; ++k) marks |= curve.marks[k];
  }
  if (marks & kZeroMark) line += ", zero";
  if (marks & kMaximumMark) line += ", maximum";
  if (marks & kMinimumMark) line += ", minimum";
  if (!std::isnan(y) && !audible(y)) line += ", off the screen";
  return line;
}

}  // namespace

std::string traceLine(const CurveTrace& curve, int fromX, int toX) { return lineWith(shownNumber, curve, fromX, toX); }

std::string spokenTraceLine(const CurveTrace& curve, int fromX, int toX) {
  return lineWith(spokenValue, curve, fromX, toX);
}

std::string spokenValue(float v) {
  constexpr float kShownWhole = 1e7F;  // where the screen's numbers turn to powers of ten
  if (!std::isfinite(v) || std::fabs(v) >= kShownWhole) return shownNumber(v);
  constexpr long long kScale = 10000;
  const long long scaled = std::llround(std::fabs(static_cast<double>(v)) * kScale);
  if (scaled == 0) return "0";
  std::string out = v < 0 ? "-" : "";
  out += std::to_string(scaled / kScale);
  if (const long long fraction = scaled % kScale; fraction != 0) {
    std::string digits = std::to_string(fraction);
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    out += "." + digits;
  }
  return out;
}

std::optional<float> evenSpacing(std::span<const float> places) {
  if (places.size() < 2) return std::nullopt;
  float narrowest = std::numeric_limits<float>::infinity();
  float widest = -narrowest;
  for (std::size_t i = 1; i < places.size(); ++i) {
    const float gap = places[i] - places[i - 1];
    narrowest = std::min(narrowest, gap);
    widest = std::max(widest, gap);
  }
  constexpr float kWithin = 0.5F;
  if (widest - narrowest > kWithin) return std::nullopt;
  return (places.back() - places.front()) / static_cast<float>(places.size() - 1);
}

std::string curveFeatures(const CurveTrace& curve) {
  struct Kind {
    CurveMark mark;
    const char* one;
    const char* many;
    const std::array<float, kTracePoints>& places;
  };
  const Kind kinds[] = {{kZeroMark, "zero", "zeros", curve.zeroAt},
                        {kMaximumMark, "maximum", "maxima", curve.extremeAt},
                        {kMinimumMark, "minimum", "minima", curve.extremeAt},
                        {kPoleMark, "pole", "poles", curve.poleAt}};
  constexpr std::size_t kListed = 8;
  std::string out;
  for (const Kind& kind : kinds) {
    std::vector<int> at;
    std::vector<float> places;
    for (std::size_t k = 0; k < kTracePoints; ++k) {
      if (curve.marks[k] & kind.mark) {
        at.push_back(xOf(k));
        places.push_back(kind.places[k]);
      }
    }
    if (at.empty()) continue;
    std::string part;
    if (at.size() <= kListed) {
      part = std::string(at.size() == 1 ? kind.one : kind.many) + " at ";
      for (std::size_t i = 0; i < at.size(); ++i) {
        if (i > 0) part += i + 1 == at.size() ? " and " : ", ";
        part += degrees(at[i]);
      }
    } else {
      // By count; "every" only for what is evenly spaced, to a tenth of a degree.
      part = std::to_string(at.size()) + " " + kind.many;
      if (const std::optional<float> spacing = evenSpacing(places)) {
        part += ", every " + shownNumber(std::nearbyint(*spacing * 10) / 10) + "\u00B0";
      }
    }
    out += (out.empty() ? "" : "; ") + part;
  }
  return out;
}

float traceHertz(float y) {
  if (!audible(y)) return 0;
  return static_cast<float>(440 * std::exp2(static_cast<double>(y) / 4));
}

}  // namespace pelmorvian
