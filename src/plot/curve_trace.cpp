// The traced curves: values by the plot's arithmetic, marks found between whole degrees.
#include "plot/curve_trace.h"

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
  // The whole degree nearest to a pole in (x - 1, x), or nothing.
  std::optional<int> between(int x) const {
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
    return t < 0.5L ? x - 1 : x;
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

  FunctionPoints(const FunctionSlot& f, const GraphArea& area) {
    const PoleFinder poles{makeCurveCoefficients(f, area), f.type};
    const float dpr = degreesPerRadian();
    for (std::size_t k = 0; k < kTracePoints; ++k) {
      const int x = xOf(k);
      pixels[k] = poles.at(x) ? kNaN : evaluateSample(poles.c, f.type, static_cast<float>(x), dpr);
      if (std::isnan(pixels[k])) poleMarks[k] |= kPoleMark;
      if (k == 0) continue;
      if (const std::optional<int> at = poles.between(x)) {
        poleBefore[k] = true;
        poleMarks[indexOf(*at)] |= kPoleMark;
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
    if (y == 0) t.marks[k] |= kZeroMark;
    if (k == 0) continue;
    const float before = t.y[k - 1];
    if (!std::isfinite(y) || !std::isfinite(before) || before == 0 || y == 0) continue;
    if ((before < 0) == (y < 0) || poleNear(t, poleBefore, k - 1, k)) continue;
    // The nearer of the two degrees.
    t.marks[std::fabs(before) < std::fabs(y) ? k - 1 : k] |= kZeroMark;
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
        if (left < v && right < v) t.marks[middle] |= kMaximumMark;
        if (left > v && right > v) t.marks[middle] |= kMinimumMark;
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
        poleBefore[k] = points[0]->poleBefore[k] || points[1]->poleBefore[k];
      } else {
        const FunctionPoints& f = *points[c == TracedCurve::kPrimary ? 0 : 1];
        t.y[k] = toUnits(f.pixels[k], area);
        t.marks[k] = f.poleMarks[k];
        poleBefore[k] = f.poleBefore[k];
      }
    }
    markZeros(t, poleBefore);
    markExtremes(t, poleBefore);
  }
  return curves;
}

std::string traceLine(const CurveTrace& curve, int fromX, int toX) {
  const std::size_t to = indexOf(toX);
  const float y = curve.y[to];
  std::string line = std::string(tracedCurveName(curve.curve)) + " at x = " + degrees(toX) + ": ";
  line += std::isnan(y) ? "y undefined" : "y = " + shownNumber(y);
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

std::string curveFeatures(const CurveTrace& curve) {
  struct Kind {
    CurveMark mark;
    const char* one;
    const char* many;
  };
  constexpr Kind kKinds[] = {{kZeroMark, "zero", "zeros"},
                             {kMaximumMark, "maximum", "maxima"},
                             {kMinimumMark, "minimum", "minima"},
                             {kPoleMark, "pole", "poles"}};
  constexpr std::size_t kListed = 8;
  std::string out;
  for (const Kind& kind : kKinds) {
    std::vector<int> at;
    for (std::size_t k = 0; k < kTracePoints; ++k) {
      if (curve.marks[k] & kind.mark) at.push_back(xOf(k));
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
      // Whole degrees place each one within half a degree, so the mean spacing is known to within
      // 1 / (n - 1): a whole number of degrees when one lies that close, else a tenth.
      const float n = static_cast<float>(at.size() - 1);
      const float mean = static_cast<float>(at.back() - at.front()) / n;
      const float whole = std::nearbyint(mean);
      const float spacing = std::fabs(whole - mean) <= 1 / n ? whole : std::nearbyint(mean * 10) / 10;
      part = std::to_string(at.size()) + " " + kind.many + ", every " + shownNumber(spacing) + "\u00B0";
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
