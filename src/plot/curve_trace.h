// The curves as a trace follows them and an audio trace sounds them: each plotted curve's value at
// every whole degree of the graph, by the plot's own arithmetic, and where its zeros, maxima,
// minima and poles lie.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/grapher_state.h"

namespace pelmorvian {

enum class TracedCurve : std::uint8_t { kPrimary, kSecondary, kSummation };

// "Primary", "Secondary", "Summation".
std::string_view tracedCurveName(TracedCurve curve);

inline constexpr int kTraceFirstX = -720;
inline constexpr int kTraceLastX = 720;
inline constexpr std::size_t kTracePoints = kTraceLastX - kTraceFirstX + 1;

// What a whole degree of a curve is nearest to; a point may carry several.
enum CurveMark : std::uint8_t {
  kZeroMark = 1,
  kMaximumMark = 2,
  kMinimumMark = 4,
  kPoleMark = 8,
};

struct CurveTrace {
  TracedCurve curve = TracedCurve::kPrimary;
  // Units above the axis at x = kTraceFirstX + k, from the plot's own value there (pixels above
  // the axis, a single); NaN where the curve is undefined (a pole).
  std::array<float, kTracePoints> y{};
  std::array<std::uint8_t, kTracePoints> marks{};
  // Where the mark of a point lies between whole degrees, in degrees: its zero, its maximum or
  // minimum, its pole. Read only where the point carries that mark.
  std::array<float, kTracePoints> zeroAt{};
  std::array<float, kTracePoints> extremeAt{};
  std::array<float, kTracePoints> poleAt{};
};

// The curves the graph shows for this state, in the order a trace and an audio trace take them:
// the primary when defined, the linked secondary, their summation when it is on.
std::vector<TracedCurve> shownCurves(const GrapherState& state);
// Those curves, traced.
std::vector<CurveTrace> traceCurves(const GrapherState& state);

// What a trace shows on arriving at `toX` from `fromX` (whole degrees of the graph):
// "Primary at x = 90°: y = 2, maximum", with what was reached or passed on the way; the value as
// the screen shows numbers.
std::string traceLine(const CurveTrace& curve, int fromX, int toX);
// The same line as it is said: the value as spokenValue says it.
std::string spokenTraceLine(const CurveTrace& curve, int fromX, int toX);

// A value as it is said: to four decimals with a leading 0 ("0.5", "-1.9319"), and "0" for
// what rounds to nothing, as the plot's value at a zero often does (6.89972E-07). From 10^7 up,
// as the screen shows it.
std::string spokenValue(float v);

// The curve's zeros, maxima, minima and poles in a sentence: their places when there are at most
// eight of a kind, else how many, and how far apart when they are evenly spaced. Empty when it
// has none.
std::string curveFeatures(const CurveTrace& curve);

// The spacing of places (degrees, ascending) that are evenly spaced: at least two, with every gap
// within half a degree of every other. Nothing for others.
std::optional<float> evenSpacing(std::span<const float> places);

// An audio trace's pitch for a value: 440 Hz at 0, an octave for every 4 units; 0 (silence) where
// the curve is undefined or off the screen.
float traceHertz(float y);

}  // namespace pelmorvian
