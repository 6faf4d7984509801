// The shipped lessons teach what the program draws: every number a caption states about a curve,
// a guide or the side panel, against the screen and the traced curves its step ends on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/lesson_goals.h"
#include "backends/common/key_script.h"
#include "plot/curve_evaluation.h"
#include "plot/curve_trace.h"
#include "support/read_file.h"
#include "support/session.h"
#include "support/test_names.h"

namespace pelmorvian {
namespace {

using testing::Session;

namespace fs = std::filesystem;

constexpr TracedCurve kP = TracedCurve::kPrimary;
constexpr TracedCurve kS = TracedCurve::kSecondary;
constexpr TracedCurve kSum = TracedCurve::kSummation;

// The kinds fall into two groups in checkClaim. Those about parameters, the factor, the panel, the
// guides and the menu are read from the grapher's state or the screen; the rest need the traced
// curve named by the case. A new kind needs a branch in the matching switch, because both switches
// end in a default that reports nothing for a kind they don't know.
enum class Claim {
  kValue,       // values: place, height
  kHighest,     // values: height; over the part of the curve on the graph
  kLowest,      // values: height
  kPeaks,       // values: the places of the maxima in [from, to]
  kLows,        // values: the places of the minima in [from, to]
  kPeakCount,   // values: how many maxima in [from, to), in digits or in words
  kPeakGap,     // values: the distance between each two maxima in [from, to]
  kZeros,       // values: the places of the zeros in [from, to]
  kPoles,       // values: the places of the poles in [from, to]
  kCrossesUp,   // values: place, and the level (0 when not given)
  kEverywhere,  // values: the height at every degree
  kSameAs,      // the curve lies on `other` at every degree
  kMovedLeft,   // values: degrees; the curve is its function without horizontal shift moved that far left
  kFactor,      // values: c, the factor of the angle
  kParameter,   // values: "amplitude", "period", "shift", "vertical shift", "colour set" or
                // "density", and its value; or "shifts", h and v
  kGuideAt,     // values: the place the vertical guide marks
  kGuideRow,    // values: the height the horizontal guide marks
  kPanel,       // values: the text of the side panel's cell at row, column
  kMenu,        // values: the number F7's menu gives a choice, and the choice's name
};

// One checkable statement of a caption. The table fills the members by position, so a row that
// needs `row` and `column` must also spell out curve, from, to and other, even where its claim
// ignores them: {"COS"}, kP, 0, 0, kP, 3, 3 means row 3, column 3. Reordering members would
// silently change the meaning of such rows.
struct Case {
  const char* lesson;
  // These words must occur in exactly one caption of the lesson, so a phrase that several captions
  // share has to be lengthened until it is unique. Their numbers also count as checked in
  // EveryNumberItsCaptionsGiveIsChecked, whether or not they appear in `values`.
  const char* words;  // the caption's words that make the claim; each value stands in them
  Claim claim;
  // Kept as text because the spelling matters: the number of decimals sets the tolerance, and the
  // same string is looked up among the caption's numbers.
  std::vector<std::string> values;
  // For a parameter or factor claim this picks the function slot: kSecondary reads slot 2,
  // anything else slot 1.
  TracedCurve curve = kP;
  // Bounds in degrees, read by the claims about peaks, lows, zeros, poles, peak counts and peak
  // gaps. The other claims ignore them.
  double from = -720;
  double to = 720;
  // Read by kSameAs alone.
  TracedCurve other = kP;
  // Text cell where a kPanel value starts; no other claim reads row or column.
  int row = 0;
  int column = 0;
};

// GoogleTest finds this through argument-dependent lookup when it prints a test's parameter, so it
// has to stay in the namespace of Case. Without it a failure would show the parameter as raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.lesson << ": \"" << c.words << "\""; }

// The numbers written in a text, as written ("2.5", "-90"); F3's digit is a key's name, not one.
std::set<std::string> numbersIn(const std::string& text) {
  // The character before a number must not be a letter, a digit or a point. "F7, then 2" therefore
  // yields only "2", and "-90,2" yields "-90" and "2", the comma serving as the second number's
  // separator. Digits and the point are excluded so that a match cannot begin in the middle of a
  // longer number.
  static const std::regex number(R"((^|[^A-Za-z0-9.])(-?[0-9]+(\.[0-9]+)?))");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
    // Group 2 is the number without the separator matched in front of it.
    found.insert((*it)[2].str());
  }
  return found;
}

// The whole string must match, so "2.5" and "-90" are numbers while "one", ".5" and "2." are not.
bool isNumber(const std::string& s) { return std::regex_match(s, std::regex(R"(-?[0-9]+(\.[0-9]+)?)")); }

std::string lowered(std::string s) {
  // The unsigned char parameter matters: captions contain multi-byte characters such as the degree
  // sign, and std::tolower is undefined for the negative values their bytes take where char is
  // signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return s;
}

// Reads a count written either way: "3" gives 3 and "eight" gives 8. Words are matched in lower
// case and only up to eight; any other word gives nullopt, which checkClaim turns into -1, a count
// no list of peaks can have. A caption that counts further in words needs a new entry here.
std::optional<int> countOf(const std::string& s) {
  static const std::map<std::string, int> words = {{"one", 1},  {"two", 2}, {"three", 3}, {"four", 4},
                                                   {"five", 5}, {"six", 6}, {"seven", 7}, {"eight", 8}};
  if (isNumber(s)) return std::stoi(s);
  const auto it = words.find(s);
  return it == words.end() ? std::nullopt : std::optional<int>(it->second);
}

// A height as precise as it is written: to half of its last decimal, a whole number to 0.0005.
double tolerance(const std::string& written) {
  // "1.414" has three decimals and gives 0.0005, so 2 sin 45° = 1.41421 passes; "1.41" gives 0.005
  // and "2.5" gives 0.05. A whole number has no point and is treated as if it had three decimals,
  // since half a unit would let almost any height through. The 1e-9 absorbs rounding when a
  // difference falls right on the limit.
  const auto point = written.find('.');
  const int decimals = point == std::string::npos ? 3 : static_cast<int>(written.size() - point - 1);
  return 0.5 * std::pow(10.0, -decimals) + 1e-9;
}

// Places get one fixed tolerance, however they are written, and it is small enough to tell 22.5°
// from a neighbouring whole degree.
constexpr double kPlaceTolerance = 0.05;  // degrees

// The table that both parameterised suites work from: LessonClaim runs one test for each row, and
// ShippedLesson uses the words to see which numbers of a caption are covered. A sentence with
// several facts takes several rows with the same words, such as the four for "it rises to 1 at 90°
// and falls to -1 at 270°": two heights, the highest and the lowest.
const std::vector<Case>& cases() {
  using C = Claim;
  // Test names end in the row's index, so inserting a row renumbers the tests of all rows after
  // it.
  static const std::vector<Case> all = {
      {"amplitude", "it rises to 1 at 90° and falls to -1 at 270°", C::kValue, {"90", "1"}},
      {"amplitude", "it rises to 1 at 90° and falls to -1 at 270°", C::kValue, {"270", "-1"}},
      {"amplitude", "it rises to 1 at 90° and falls to -1 at 270°", C::kHighest, {"1"}},
      {"amplitude", "it rises to 1 at 90° and falls to -1 at 270°", C::kLowest, {"-1"}},
      {"amplitude", "A sine with amplitude 1", C::kParameter, {"amplitude", "1"}},
      {"amplitude", "Amplitude 2: the same wave", C::kParameter, {"amplitude", "2"}},
      {"amplitude", "2 at 90° and -2 at 270°", C::kValue, {"90", "2"}},
      {"amplitude", "2 at 90° and -2 at 270°", C::kValue, {"270", "-2"}},
      {"amplitude", "Amplitude 0.5", C::kParameter, {"amplitude", "0.5"}},
      {"amplitude", "from 0.5 down to -0.5", C::kHighest, {"0.5"}},
      {"amplitude", "from 0.5 down to -0.5", C::kLowest, {"-0.5"}},
      {"amplitude", "Amplitude 3.5", C::kParameter, {"amplitude", "3.5"}},
      {"amplitude", "Try your own: F7, then 2 for the amplitude", C::kMenu, {"2", "amplitude"}},
      {"amplitude", "from 3.5 down to -3.5", C::kHighest, {"3.5"}},
      {"amplitude", "from 3.5 down to -3.5", C::kLowest, {"-3.5"}},

      {"negative-amplitude", "at 90° it is at its top, 2, and at 270° at its bottom, -2", C::kValue, {"90", "2"}},
      {"negative-amplitude", "at 90° it is at its top, 2, and at 270° at its bottom, -2", C::kValue, {"270", "-2"}},
      {"negative-amplitude", "at 90° it is at its top, 2", C::kHighest, {"2"}},
      {"negative-amplitude", "At 90° the curve is now at -2 and at 270° at 2", C::kValue, {"90", "-2"}},
      {"negative-amplitude", "At 90° the curve is now at -2 and at 270° at 2", C::kValue, {"270", "2"}},
      {"negative-amplitude", "The zeros stay at 0°, 180° and 360°", C::kZeros, {"0", "180", "360"}, kP, 0, 360},
      {"negative-amplitude", "it starts at its lowest, -1.5 at 0°", C::kValue, {"0", "-1.5"}},
      {"negative-amplitude", "it starts at its lowest, -1.5 at 0°", C::kLowest, {"-1.5"}},
      {"negative-amplitude", "it reaches 1.5 at 180°", C::kValue, {"180", "1.5"}},

      {"period", "one whole wave from 0° to 360°", C::kPeakCount, {"one"}, kP, 0, 360},
      {"period", "its peaks 360° apart, at 90° and 450°", C::kPeaks, {"90", "450"}, kP, 0, 720},
      {"period", "its peaks 360° apart", C::kPeakGap, {"360"}},
      {"period", "two whole waves from 0° to 360°", C::kPeakCount, {"two"}, kP, 0, 360},
      {"period", "the peaks now 180° apart, at 45° and 225°", C::kPeaks, {"45", "225"}, kP, 0, 360},
      {"period", "the peaks now 180° apart", C::kPeakGap, {"180"}},
      {"period", "Period 720°", C::kParameter, {"period", "720"}},
      {"period", "half a wave from 0° to 360°", C::kZeros, {"0", "360"}, kP, 0, 360},
      {"period", "with its peak at 180°", C::kPeaks, {"180"}, kP, 0, 360},
      {"period", "Period 90°", C::kParameter, {"period", "90"}},
      {"period", "eight whole waves from 0° to 720°", C::kPeakCount, {"eight"}, kP, 0, 720},
      {"period", "Period 90°: eight whole waves from 0° to 720°. Try your own: F7, then 3", C::kMenu, {"3", "period"}},

      {"side-panel", "amplitude 2.5", C::kParameter, {"amplitude", "2.5"}},
      {"side-panel", "period 180°", C::kParameter, {"period", "180"}},
      {"side-panel", "shifts 30 and -1", C::kParameter, {"shifts", "30", "-1"}},
      {"side-panel", "colour set 4", C::kParameter, {"colour set", "4"}},
      {"side-panel", "under Function: COS", C::kPanel, {"COS"}, kP, 0, 0, kP, 3, 3},
      {"side-panel", "under Amp.: 2.5", C::kPanel, {"2.5"}, kP, 0, 0, kP, 6, 2},
      {"side-panel", "under Period: 180", C::kPanel, {"180"}, kP, 0, 0, kP, 9, 2},
      {"side-panel", "under H. shift: 30", C::kPanel, {"30"}, kP, 0, 0, kP, 12, 2},
      {"side-panel", "under V. shift: -1", C::kPanel, {"-1"}, kP, 0, 0, kP, 15, 2},
      {"side-panel", "the density goes from 1 to 2.5 dots a degree", C::kParameter, {"density", "2.5"}},
      {"side-panel", "the panel shows 2.5 under Density:", C::kPanel, {"2.5"}, kP, 0, 0, kP, 18, 2},
      {"side-panel", "1 under Amp.", C::kPanel, {"1"}, kP, 0, 0, kP, 7, 2},
      {"side-panel", "360 under Period", C::kPanel, {"360"}, kP, 0, 0, kP, 10, 2},
      {"side-panel", "Link: says ON", C::kPanel, {"ON"}, kP, 0, 0, kP, 23, 7},
      {"side-panel", "Summation: now says ON", C::kPanel, {"ON"}, kP, 0, 0, kP, 22, 3},
      {"side-panel", "Connect: still says OFF", C::kPanel, {"OFF"}, kP, 0, 0, kP, 20, 3},

      {"phase-shift", "it crosses zero going up at 0°", C::kCrossesUp, {"0"}},
      {"phase-shift", "has its peak at 90°", C::kPeaks, {"90"}, kP, 0, 360},
      {"phase-shift", "A shift of 90°: the wave moved 90° to the left", C::kParameter, {"shift", "90"}},
      {"phase-shift", "its peak now at 0°", C::kPeaks, {"0"}, kP, -180, 180},
      {"phase-shift", "The dotted guide marks -90°", C::kGuideAt, {"-90"}},
      {"phase-shift", "-90°, where it now crosses zero going up", C::kCrossesUp, {"-90"}},
      {"phase-shift", "A shift of -45°: moved 45° to the right", C::kParameter, {"shift", "-45"}},
      {"phase-shift", "its peak at 135°", C::kPeaks, {"135"}, kP, 0, 360},
      {"phase-shift", "the guide stands at 45°", C::kGuideAt, {"45"}},
      {"phase-shift", "A shift of 360°, one whole period", C::kParameter, {"shift", "360"}},
      {"phase-shift", "its peak back at 90°", C::kPeaks, {"90"}, kP, 0, 360},

      {"vertical-shift", "from 1.5 down to -1.5", C::kHighest, {"1.5"}},
      {"vertical-shift", "from 1.5 down to -1.5", C::kLowest, {"-1.5"}},
      {"vertical-shift", "from 2.5 down to -0.5", C::kHighest, {"2.5"}},
      {"vertical-shift", "from 2.5 down to -0.5", C::kLowest, {"-0.5"}},
      {"vertical-shift", "the dotted guide marks y = 1", C::kGuideRow, {"1"}},
      {"vertical-shift",
       "A vertical shift of -2: lowered, it swings around y = -2",
       C::kParameter,
       {"vertical shift", "-2"}},
      {"vertical-shift", "A vertical shift of -2: lowered, it swings around y = -2", C::kGuideRow, {"-2"}},
      {"vertical-shift", "from -0.5 down to -3.5", C::kHighest, {"-0.5"}},
      {"vertical-shift", "from -0.5 down to -3.5", C::kLowest, {"-3.5"}},
      {"vertical-shift", "Both shifts at once: 90° to the left and 1 up", C::kParameter, {"shifts", "90", "1"}},
      {"vertical-shift", "The peak moves from 0° to -90°", C::kPeaks, {"-90"}, kP, -180, 180},
      {"vertical-shift", "at a height of 2.5", C::kHighest, {"2.5"}},

      {"frequency", "The equation's c is 360 / 360 = 1", C::kFactor, {"1"}},
      {"frequency", "one wave in every 360°", C::kPeakCount, {"one"}, kP, 0, 360},
      {"frequency", "360 / 120 = 3 waves in every 360°", C::kPeakCount, {"3"}, kP, 0, 360},
      {"frequency", "a frequency of 3, and c = 3", C::kFactor, {"3"}},
      {"frequency", "The tops stand at 0°, 120°, 240° and 360°", C::kPeaks, {"0", "120", "240", "360"}, kP, 0, 360},
      {"frequency", "a frequency of 5, five waves from 0° to 360°", C::kFactor, {"5"}},
      {"frequency", "five waves from 0° to 360°", C::kPeakCount, {"five"}, kP, 0, 360},
      {"frequency", "their tops 72° apart", C::kPeakGap, {"72"}},
      {"frequency", "a frequency of 0.25", C::kFactor, {"0.25"}},
      {"frequency", "Period 1440°", C::kParameter, {"period", "1440"}},
      {"frequency", "a quarter of a wave in 360°, from its top, 2 at 0°", C::kPeaks, {"0"}},
      {"frequency", "a quarter of a wave in 360°, from its top, 2 at 0°", C::kValue, {"0", "2"}},
      {"frequency", "down to 0 at 360°", C::kValue, {"360", "0"}},
      {"frequency", "from -2 at -720° to -2 again at 720°", C::kValue, {"-720", "-2"}},
      {"frequency", "from -2 at -720° to -2 again at 720°", C::kValue, {"720", "-2"}},

      {"shifts-together", "A sine with amplitude 1", C::kParameter, {"amplitude", "1"}},
      {"shifts-together", "and period 360°", C::kParameter, {"period", "360"}},
      {"shifts-together", "it crosses zero going up at 0°", C::kCrossesUp, {"0"}},
      {"shifts-together",
       "Shifts typed as -90,2: the wave moves 90° to the right and 2 up",
       C::kParameter,
       {"shifts", "-90", "2"}},
      {"shifts-together",
       "Period 180° with the same shifts: the wave now moves only 45° to the right, half of 90°",
       C::kParameter,
       {"period", "180"}},
      {"shifts-together", "Shifts 180 and -1", C::kParameter, {"shifts", "180", "-1"}},
      {"shifts-together",
       "at period 180° that moves the wave 90° to the left, half a wave",
       C::kParameter,
       {"period", "180"}},
      {"shifts-together", "turned upside down around y = -1", C::kGuideRow, {"-1"}},
      {"shifts-together", "from 3 down to 1", C::kHighest, {"3"}},
      {"shifts-together", "from 3 down to 1", C::kLowest, {"1"}},
      {"shifts-together",
       "crosses y = 2 going up at 90°, where the two dotted guides meet",
       C::kCrossesUp,
       {"90", "2"}},
      {"shifts-together", "crosses y = 2 going up at 90°, where the two dotted guides meet", C::kGuideAt, {"90"}},
      {"shifts-together", "crosses y = 2 going up at 90°, where the two dotted guides meet", C::kGuideRow, {"2"}},
      {"shifts-together", "It crosses y = 2 going up at 45°", C::kCrossesUp, {"45", "2"}},
      {"shifts-together", "while the guide stays at 90°", C::kGuideAt, {"90"}},
      {"shifts-together", "at 45° it is at its lowest, -2", C::kValue, {"45", "-2"}},
      {"shifts-together", "at 45° it is at its lowest, -2", C::kLowest, {"-2"}},

      {"linked-pair", "a sine of amplitude 2, at 1 at 30°", C::kValue, {"30", "1"}},
      {"linked-pair", "a sine of amplitude 2", C::kParameter, {"amplitude", "2"}},
      {"linked-pair", "a cosine of amplitude 1.5", C::kParameter, {"amplitude", "1.5"}, kS},
      {"linked-pair", "period 180°", C::kParameter, {"period", "180"}, kS},
      {"linked-pair", "shifts 30 and 0.5", C::kParameter, {"shifts", "30", "0.5"}, kS},
      {"linked-pair", "At 30° it is at 0.5", C::kValue, {"30", "0.5"}, kS},
      {"linked-pair", "at 30° the mean of 1 and 0.5 is 0.75", C::kValue, {"30", "1"}, kP},
      {"linked-pair", "at 30° the mean of 1 and 0.5 is 0.75", C::kValue, {"30", "0.5"}, kS},
      {"linked-pair", "at 30° the mean of 1 and 0.5 is 0.75", C::kValue, {"30", "0.75"}, kSum},
      {"linked-pair", "density 4", C::kPanel, {"4"}, kP, 0, 0, kP, 18, 2},

      {"summation", "A sine of amplitude 2", C::kParameter, {"amplitude", "2"}},
      {"summation", "amplitude -2", C::kParameter, {"amplitude", "-2"}, kS},
      {"summation", "their mean is 0 everywhere", C::kEverywhere, {"0"}, kSum},
      {"summation",
       "the two curves are the same, and so is their mean, which lies on them",
       C::kSameAs,
       {},
       kSum,
       -720,
       720,
       kP},
      {"summation", "the two curves are the same", C::kSameAs, {}, kS, -720, 720, kP},
      {"summation", "which lies on them: 2 at 90°", C::kValue, {"90", "2"}, kSum},
      {"summation", "at 0° the sine is 0 and the cosine 2, so the mean is 1", C::kValue, {"0", "0"}, kP},
      {"summation", "at 0° the sine is 0 and the cosine 2, so the mean is 1", C::kValue, {"0", "2"}, kS},
      {"summation", "at 0° the sine is 0 and the cosine 2, so the mean is 1", C::kValue, {"0", "1"}, kSum},
      {"summation", "At 45° both are 1.414, and so is the mean", C::kValue, {"45", "1.414"}, kP},
      {"summation", "At 45° both are 1.414, and so is the mean", C::kValue, {"45", "1.414"}, kS},
      {"summation", "At 45° both are 1.414, and so is the mean", C::kValue, {"45", "1.414"}, kSum},
      {"summation", "At 45° both are 1.414, and so is the mean, at its peak", C::kPeaks, {"45"}, kSum, 0, 90},
      {"summation", "A vertical shift of 2 on the secondary", C::kParameter, {"vertical shift", "2"}, kS},
      {"summation", "lifts the mean by half of it, 1: its peak at 45° is now 2.414", C::kPeaks, {"45"}, kSum, 0, 90},
      {"summation", "its peak at 45° is now 2.414", C::kValue, {"45", "2.414"}, kSum},

      {"tan-poles", "it climbs without end towards 90°", C::kPoles, {"90"}, kP, 0, 180},
      {"tan-poles", "stand 180° apart at -90°, 90° and 270°", C::kPoles, {"-90", "90", "270"}, kP, -180, 360},
      {"tan-poles",
       "the poles close up to every 90°, at -45°, 45° and 135°",
       C::kPoles,
       {"-45", "45", "135"},
       kP,
       -90,
       180},
      {"tan-poles", "to -67.5°, 22.5° and 112.5°", C::kPoles, {"-67.5", "22.5", "112.5"}, kP, -90, 180},
      {"tan-poles",
       "The dotted guide stands at -45°: it marks the shift as typed, whatever the period, and only at period 360° "
       "does the curve move that far",
       C::kGuideAt,
       {"-45"}},
      {"tan-poles", "At period 360° the tangent repeats every 180°", C::kParameter, {"period", "360"}},
      {"tan-poles", "Period 180°: the poles close up", C::kParameter, {"period", "180"}},
      {"tan-poles", "moves every pole 22.5° to the left", C::kPoles, {"22.5"}, kP, 0, 45},
      {"tan-poles", "the shift is added to 2Θ", C::kFactor, {"2"}},
      {"tan-poles", "A shift of 45° at period 180°", C::kParameter, {"shift", "45"}},
      {"tan-poles", "A shift of 45° at period 180°", C::kParameter, {"period", "180"}},

      {"cosecant", "A sine of amplitude 1", C::kParameter, {"amplitude", "1"}},
      {"cosecant", "Period 180°: the poles now stand", C::kParameter, {"period", "180"}},
      {"cosecant", "it is 0 at -180°, 0°, 180° and 360°", C::kZeros, {"-180", "0", "180", "360"}, kP, -180, 360},
      {"cosecant", "a pole, at -180°, 0°, 180° and 360°", C::kPoles, {"-180", "0", "180", "360"}, kP, -180, 360},
      {"cosecant", "it turns back at 1 at 90°", C::kLows, {"90"}, kP, 0, 180},
      {"cosecant", "it turns back at 1 at 90°", C::kValue, {"90", "1"}},
      {"cosecant", "at -1 at 270°", C::kPeaks, {"270"}, kP, 180, 360},
      {"cosecant", "at -1 at 270°", C::kValue, {"270", "-1"}},
      {"cosecant", "the turns move out to 2 at 90° and -2 at 270°", C::kValue, {"90", "2"}},
      {"cosecant", "the turns move out to 2 at 90° and -2 at 270°", C::kValue, {"270", "-2"}},
      {"cosecant",
       "the poles now stand 90° apart, at -90°, 0°, 90° and 180°",
       C::kPoles,
       {"-90", "0", "90", "180"},
       kP,
       -90,
       180},

      {"secant", "at 0° the cosine is 1 and so is the secant", C::kValue, {"0", "1"}},
      {"secant", "at 180° both are -1", C::kValue, {"180", "-1"}},
      {"secant", "at -270°, -90°, 90° and 270°", C::kPoles, {"-270", "-90", "90", "270"}, kP, -360, 360},
      {"secant", "it is -1 at 0° and 1 at 180°", C::kValue, {"0", "-1"}},
      {"secant", "it is -1 at 0° and 1 at 180°", C::kValue, {"180", "1"}},
      {"secant", "with poles at -180°, 0°, 180° and 360°", C::kPoles, {"-180", "0", "180", "360"}, kP, -180, 360},
      {"secant", "and 1 at 90°", C::kValue, {"90", "1"}},
      {"secant", "a shift of -90°", C::kParameter, {"shift", "-90"}},

      {"cotangent", "it is 0 at -180°, 0° and 180°", C::kZeros, {"-180", "0", "180"}, kP, -180, 180},
      {"cotangent", "has poles at -90°, 90° and 270°", C::kPoles, {"-90", "90", "270"}, kP, -180, 360},
      {"cotangent", "Its poles are at -180°, 0° and 180°", C::kPoles, {"-180", "0", "180"}, kP, -180, 180},
      {"cotangent", "its zeros at -90°, 90° and 270°", C::kZeros, {"-90", "90", "270"}, kP, -180, 360},
      {"cotangent", "At 45° both are 1", C::kValue, {"45", "1"}},
      {"cotangent", "at 45° the cotangent is now 2 and at 135° it is -2", C::kValue, {"45", "2"}},
      {"cotangent", "at 45° the cotangent is now 2 and at 135° it is -2", C::kValue, {"135", "-2"}},
      {"cotangent", "with poles at -90°, 0°, 90° and 180°", C::kPoles, {"-90", "0", "90", "180"}, kP, -90, 180},
      {"cotangent", "zeros at -45°, 45° and 135°", C::kZeros, {"-45", "45", "135"}, kP, -90, 180},

      {"match-amplitude-period", "A sine with amplitude 1 and period 360", C::kParameter, {"amplitude", "1"}},
      {"match-amplitude-period", "A sine with amplitude 1 and period 360", C::kParameter, {"period", "360"}},
      {"match-amplitude-period", "twice as tall: F7, then 2 for the amplitude", C::kMenu, {"2", "amplitude"}},
      {"match-amplitude-period", "twice as tall: F7, then 2 for the amplitude", C::kHighest, {"2"}},
      {"match-amplitude-period", "fit two waves where one was", C::kPeakCount, {"two"}, kP, 0, 360},
      {"match-amplitude-period", "F7, then 3 for the period", C::kMenu, {"3", "period"}},
      {"match-amplitude-period", "Back to amplitude 1", C::kParameter, {"amplitude", "1"}},
      {"match-amplitude-period", "one wave over 720 degrees", C::kPeakGap, {"720"}},
      {"match-amplitude-period", "one wave over 720 degrees", C::kPeakCount, {"one"}, kP, 0, 720},

      {"match-shifts", "Lift it one unit: F7, then 4 for the shifts", C::kMenu, {"4", "shift"}},
      {"match-shifts", "then 4 for the shifts, answered 0,1", C::kParameter, {"shifts", "0", "1"}},
      {"match-shifts", "Move it 90 degrees to the left", C::kMovedLeft, {"90"}},
      {"match-shifts", "A sine moved 90 degrees to the left is a cosine", C::kMovedLeft, {"90"}},

      {"match-linked-pair", "The primary: a sine of amplitude 2", C::kParameter, {"amplitude", "2"}},
      {"match-linked-pair", "here 0 everywhere", C::kEverywhere, {"0"}, kSum},
      {"match-linked-pair", "a cosine of amplitude 2, and watch the summation", C::kParameter, {"amplitude", "2"}, kS},
      {"match-linked-pair", "a sine and a cosine of amplitude 2", C::kParameter, {"amplitude", "2"}, kP},
      {"match-linked-pair", "a sine and a cosine of amplitude 2", C::kParameter, {"amplitude", "2"}, kS},
      {"match-linked-pair", "a wave of amplitude 1.41", C::kHighest, {"1.41"}, kSum},
      {"match-linked-pair", "a wave of amplitude 1.41, 45 degrees to the left", C::kPeaks, {"45"}, kSum, 0, 360},
  };
  return all;
}

fs::path lessonPath(const std::string& stem) { return fs::path(PELMORVIAN_LESSONS) / (stem + ".keys"); }

// Takes the lessons from the directory itself, so a new .keys file is picked up by the
// ShippedLesson tests at once and fails there until cases() covers the numbers in its captions.
// Sorting is needed because directory iteration has no specified order, and the order of the tests
// would otherwise vary between machines.
std::vector<std::string> shippedLessons() {
  std::vector<std::string> stems;
  for (const auto& entry : fs::directory_iterator(PELMORVIAN_LESSONS)) {
    if (entry.path().extension() == ".keys") stems.push_back(entry.path().stem().string());
  }
  std::sort(stems.begin(), stems.end());
  return stems;
}

KeyScript parsedLesson(const std::string& stem) {
  const std::optional<std::string> text = testing::readFile(lessonPath(stem));
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void. After
  // a failed read or parse the caller carries on with an empty script; the test is already marked
  // as failed.
  EXPECT_TRUE(text) << lessonPath(stem);
  Result<KeyScript> parsed = parseKeyScript(text.value_or(""));
  EXPECT_TRUE(parsed.ok()) << stem << ": " << (parsed.ok() ? "" : parsed.error());
  return parsed.ok() ? std::move(*parsed) : KeyScript{};
}

// Replays the keys from the beginning in a new session, so the result depends on nothing but the
// keys. The state is returned by value because the session ends with this function.
GrapherState stateAfter(const std::vector<ScriptKey>& keys) {
  Session s(formatKeyScript(keys));
  s.run();
  return s.grapher.state;
}

// Where a student stands once a goal is met: `at` keys typed, none of them at this goal when the
// screen met it already.
struct MetGoal {
  std::size_t at = 0;
  bool already = false;
};

// The lesson as a student plays it who meets each goal: at a goal not met yet, the keys that meet
// it from the screen there (as Show me types them); the marks after it move on past those keys.
KeyScript lessonScript(const std::string& stem, std::vector<MetGoal>* goals = nullptr) {
  const KeyScript lesson = parsedLesson(stem);
  KeyScript played;
  std::size_t next = 0;  // of the lesson's keys
  // Copies the lesson's own keys up to, but not including, `end`, and remembers how far it got.
  // Calling it again with the same end copies nothing, so several marks may stand at one place.
  const auto copyTo = [&](std::size_t end) {
    for (; next < end; ++next) played.keys.push_back(lesson.keys[next]);
  };
  for (ScriptMark mark : lesson.marks) {
    // The keys ahead of the mark must be in `played` before its new position is taken from the
    // size of `played`.
    copyTo(mark.before);
    mark.before = played.keys.size();
    played.marks.push_back(mark);
    if (mark.kind != ScriptMark::Kind::kGoal) continue;
    // The screen here includes the keys typed for earlier goals, so each goal is judged and met
    // from where the student really stands, not from where the lesson's own keys alone would lead.
    const GrapherState here = stateAfter(played.keys);
    const bool already = goalMet(here, mark.goal);
    if (!already) {
      const std::string keys = keysToMeet(here, mark.goal);
      const std::vector<ScriptKey> typed = testing::keysOf(keys);
      // Appended after the goal's mark was stored, so the mark stands ahead of the keys that meet
      // it and the next mark stands behind them. The step of the caption above the goal thus ends
      // with the goal met.
      played.keys.insert(played.keys.end(), typed.begin(), typed.end());
      // Plays everything again from the start to prove that the suggested keys work from this
      // screen. A failure is reported and the lesson goes on, so that later goals are tried as
      // well.
      EXPECT_TRUE(goalMet(stateAfter(played.keys), mark.goal))
          << stem << ": the goal of line " << mark.goal.line << " is not met by " << keys;
    }
    // Recorded after any insertion, so `at` counts the keys that meet the goal; for a goal met
    // already it equals the mark's own position.
    if (goals) goals->push_back({played.keys.size(), already});
  }
  // Keys after the last mark belong to no mark and would be lost without this call.
  copyTo(lesson.keys.size());
  return played;
}

// A run of the lesson's first `keys` keys, as a student has it on the screen there.
struct Step {
  // Kept so that a claim can go on from this screen in a new session, as kMenu does by adding
  // {F7}, while `session` stays as the step left it.
  std::string keys;
  std::unique_ptr<Session> session;
  std::vector<CurveTrace> curves;
};

// Shows the screen after a prefix of the script by playing that prefix from the start. `keys` must
// not exceed the number of keys in the script. The curves are traced after run(), because the
// state they are drawn from is only final then.
Step runFirstKeys(const KeyScript& script, std::size_t keys) {
  const std::vector<ScriptKey> first(script.keys.begin(), script.keys.begin() + static_cast<std::ptrdiff_t>(keys));
  Step step{formatKeyScript(first), nullptr, {}};
  step.session = std::make_unique<Session>(step.keys);
  step.session->run();
  step.curves = traceCurves(step.session->state());
  return step;
}

// Where a caption's step ends: at the next caption, or at the end of the lesson.
std::size_t stepEnd(const KeyScript& script, std::size_t mark) {
  // Pauses and goals between two captions do not end a step, so a caption is held to the screen
  // after all the keys up to the next caption, including those that meet a goal.
  for (std::size_t m = mark + 1; m < script.marks.size(); ++m) {
    if (script.marks[m].kind == ScriptMark::Kind::kCaption) return script.marks[m].before;
  }
  return script.keys.size();
}

// Gives nullptr when the curve is not among the traced ones, which callers must check. The pointer
// leads into step.curves and is valid no longer than the step.
const CurveTrace* curveOf(const Step& step, TracedCurve c) {
  for (const CurveTrace& t : step.curves) {
    if (t.curve == c) return &t;
  }
  return nullptr;
}

// The trace holds one height for each whole degree, starting at kTraceFirstX, so x is rounded to
// the nearest degree first. There is no range check: x has to lie within the trace, as a place
// below its start would wrap to a huge index.
double yAt(const CurveTrace& t, double x) { return t.y[static_cast<std::size_t>(std::lround(x) - kTraceFirstX)]; }

// Places of a mark within [from, to], from the trace's own finding of them.
std::vector<double> marked(const CurveTrace& t, CurveMark mark, double from, double to) {
  std::vector<double> places;
  for (std::size_t k = 0; k < kTracePoints; ++k) {
    if (!(t.marks[k] & mark)) continue;
    // The sample index only says near which degree the mark lies; the exact place comes from the
    // array for that kind of mark. This is what allows a pole to be checked at 22.5°. Maxima and
    // minima share extremeAt and are told apart by their mark bit.
    const float at = mark == kZeroMark ? t.zeroAt[k] : mark == kPoleMark ? t.poleAt[k] : t.extremeAt[k];
    // Both ends are widened by the tolerance, so a zero found at -0.01° still counts in a range
    // that starts at 0°.
    if (at >= from - kPlaceTolerance && at <= to + kPlaceTolerance) places.push_back(at);
  }
  return places;
}

std::vector<double> numbers(const std::vector<std::string>& written) {
  std::vector<double> out;
  for (const std::string& s : written) out.push_back(std::stod(s));
  return out;
}

void expectPlaces(const std::vector<double>& observed, const std::vector<double>& expected) {
  // The sizes must agree before the loop indexes both lists. This also makes the claim complete:
  // an extra pole in the range fails just as a missing one does. Places are compared pair by pair
  // and `observed` runs in the order of the trace, so a case must list its places from left to
  // right.
  ASSERT_EQ(observed.size(), expected.size()) << ::testing::PrintToString(observed);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(observed[i], expected[i], kPlaceTolerance);
}

// The extreme of what the graph shows of the curve.
double extreme(const CurveTrace& t, bool highest) {
  double best = highest ? -INFINITY : INFINITY;
  for (const float y : t.y) {
    // The graph spans heights from -4 to 4: with the scale used for the guides, 179.5 - 44.875 * 4
    // is row 0 and the same with -4 is row 359. Samples beyond that, or without a finite height,
    // are not on the screen and do not count. If none is left, the infinite starting value is
    // returned and fails any comparison with a caption's number.
    if (!std::isfinite(y) || std::fabs(y) > 4) continue;
    best = highest ? std::max<double>(best, y) : std::min<double>(best, y);
  }
  return best;
}

// How many of every other row (or column) along a guide hold the guides' attribute 8; a place off
// the screen holds none.
int guideDots(const Session& s, int column, int row) {
  int n = 0;
  // A column of 0 or more selects a vertical guide; pass -1 as the column to have the row looked
  // at instead.
  if (column >= 0) {
    if (column > 639) return 0;
    // Even rows from 0 to 358 make 180 places. The comparison adds 1 for each one in the guide's
    // colour.
    for (int y = 0; y <= 358; y += 2) n += s.pixel(column, y) == 8;
  } else {
    if (row < 0 || row > 479) return 0;
    // Odd columns from 81 to 639 make 280 places. Column 81 is -720° and column 639 is 720°, as
    // 360 + 0.3875 * 720 = 639.
    for (int x = 81; x <= 639; x += 2) n += s.pixel(x, row) == 8;
  }
  return n;
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  const auto last = s.find_last_not_of(' ');
  // A text of nothing but spaces has no first character, and substr would throw for npos, so that
  // case gives an empty string.
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Checks one claim against the end of its step. The first switch settles claims that need no curve
// and returns; only then is the curve looked up, so a claim about the panel or a guide does not
// depend on what was traced. A failing ASSERT leaves this function only, which does no harm
// because it is the last thing the test calls.
void checkClaim(const Case& c, const Step& step) {
  const Session& s = *step.session;
  const GrapherState& st = s.grapher.state;
  const FunctionSlot& slot = st.functions[c.curve == kS ? 2 : 1];
  const std::vector<std::string>& v = c.values;
  switch (c.claim) {
    case Claim::kParameter: {
      if (v[0] == "shifts") {
        // Exact comparison is intended: a value like 0.5 or -90 typed into the dialog should be
        // held as the very float that its text gives.
        EXPECT_EQ(slot.hShift, std::stof(v[1]));
        EXPECT_EQ(slot.vShift, std::stof(v[2]));
      } else {
        // The names a caption's parameter may go by. Amplitude, period and the shifts belong to
        // the chosen function, while the colour set and the density are shared by the whole graph,
        // so `curve` makes no difference to them.
        const std::map<std::string, float> held = {{"amplitude", slot.amplitude}, {"period", slot.period},
                                                   {"shift", slot.hShift},        {"vertical shift", slot.vShift},
                                                   {"colour set", st.colorSet},   {"density", st.density}};
        // map::at would throw on an unknown name; this reports the misspelt name instead.
        ASSERT_TRUE(held.contains(v[0])) << v[0];
        EXPECT_EQ(held.at(v[0]), std::stof(v[1])) << v[0];
      }
      return;
    }
    case Claim::kFactor:
      // The factor is computed from the slot by the same function the plot code provides, so it
      // follows the period: the lesson's 360 / 120 = 3, or 0.25 for period 1440°.
      EXPECT_NEAR(makeCurveCoefficients(slot, st.graphArea).angleFactor, std::stod(v[0]), 1e-6);
      return;
    case Claim::kPanel:
      // Reads from the given column up to column 10, so "COS" at column 3 is taken from 8 cells.
      // The padding is trimmed, and the rest must equal the value as a whole: a panel showing 2.5
      // does not pass for 2.
      EXPECT_EQ(trimmed(s.text(c.row, c.column, 11 - c.column)), v[0]);
      return;
    case Claim::kGuideAt: {
      // Converts degrees to a screen column: 90° gives 360 + 34.875 = 394.875, so column 395, and
      // -90° gives 325.125, so column 325.
      const int column = static_cast<int>(std::nearbyint(360 + 0.3875 * std::stod(v[0])));
      // At most 180 places are looked at, so up to 30 may hold another colour, for instance where
      // something else is drawn across the guide.
      EXPECT_GE(guideDots(s, column, -1), 150) << "no guide in column " << column;
      return;
    }
    case Claim::kGuideRow: {
      // Converts a height to a screen row, counted downwards: y = 1 gives 179.5 - 44.875 =
      // 134.625, so row 135, and y = -2 gives 269.25, so row 269.
      const int row = static_cast<int>(std::nearbyint(179.5 - 44.875 * std::stod(v[0])));
      // Up to 30 of the 280 places may hold another colour here too.
      EXPECT_GE(guideDots(s, -1, row), 250) << "no guide on row " << row;
      return;
    }
    case Claim::kMenu: {
      // F7 from the step's screen; with a linked pair the chooser's Enter comes first.
      Session menu(step.keys + "{F7}" + (st.currentFunction == 2 ? "{Enter}" : ""));
      menu.run();
      std::string name = v[1];
      // The menu's words are compared in capitals, while the cases name the choices in small
      // letters as the captions do.
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::toupper(ch); });
      // A choice's words run from its number to the next choice or the row's end.
      std::string rows;
      // The line break after each row keeps a choice's words from running on into the next row,
      // and guarantees that the search for the end of the choice finds one.
      for (int row = 26; row <= 28; ++row) rows += menu.text(row, 1, 56) + "\n";
      const std::size_t at = rows.find(v[0] + ".  ");
      ASSERT_NE(at, std::string::npos) << rows;
      // Four characters, the digit, the point and two spaces, are skipped before looking for the
      // next double space; otherwise the gap right after the number would be taken for the end.
      // The choice ends at that double space or at the end of the row, whichever comes first, so a
      // name belonging to a neighbouring choice cannot satisfy the claim.
      const std::string choice = rows.substr(at, std::min(rows.find("  ", at + 4), rows.find('\n', at)) - at);
      EXPECT_NE(choice.find(name), std::string::npos) << rows;
      return;
    }
    default:
      break;
  }
  const CurveTrace* t = curveOf(step, c.curve);
  // Everything below dereferences t, so a curve that is not drawn, such as a summation that is
  // switched off, has to stop here.
  ASSERT_NE(t, nullptr) << "the curve " << tracedCurveName(c.curve) << " is not on the graph";
  const CurveTrace* other = curveOf(step, c.other);
  switch (c.claim) {
    case Claim::kValue:
      // The tolerance follows the height's spelling. The mean at 30° must be within 0.005 of
      // "0.75", while "1" must be met to 0.0005.
      EXPECT_NEAR(yAt(*t, std::stod(v[0])), std::stod(v[1]), tolerance(v[1])) << "at " << v[0];
      return;
    case Claim::kHighest:
    case Claim::kLowest:
      EXPECT_NEAR(extreme(*t, c.claim == Claim::kHighest), std::stod(v[0]), tolerance(v[0]));
      return;
    case Claim::kPeaks:
      expectPlaces(marked(*t, kMaximumMark, c.from, c.to), numbers(v));
      return;
    case Claim::kLows:
      expectPlaces(marked(*t, kMinimumMark, c.from, c.to), numbers(v));
      return;
    case Claim::kZeros:
      expectPlaces(marked(*t, kZeroMark, c.from, c.to), numbers(v));
      return;
    case Claim::kPoles:
      expectPlaces(marked(*t, kPoleMark, c.from, c.to), numbers(v));
      return;
    case Claim::kPeakCount: {
      // Leaving out the last degree makes the range half-open, so waves are counted and not fence
      // posts: a cosine of period 120° has tops at 0°, 120°, 240° and 360°, and the one at 360°
      // starts the next wave, which leaves 3.
      const std::vector<double> peaks = marked(*t, kMaximumMark, c.from, c.to - 1);
      EXPECT_EQ(static_cast<int>(peaks.size()), countOf(v[0]).value_or(-1)) << ::testing::PrintToString(peaks);
      return;
    }
    case Claim::kPeakGap: {
      const std::vector<double> peaks = marked(*t, kMaximumMark, c.from, c.to);
      // With fewer than two peaks the loop would compare nothing and the claim would pass
      // unchecked.
      ASSERT_GE(peaks.size(), 2u);
      // Each of the two peaks may be off by kPlaceTolerance, so their distance may be off by twice
      // that, 0.1°.
      for (std::size_t i = 1; i < peaks.size(); ++i) EXPECT_NEAR(peaks[i] - peaks[i - 1], std::stod(v[0]), 0.1);
      return;
    }
    case Claim::kCrossesUp: {
      const double x = std::stod(v[0]);
      const double level = v.size() > 1 ? std::stod(v[1]) : 0;
      EXPECT_NEAR(yAt(*t, x), level, tolerance("0"));
      // The samples one degree to either side must lie strictly below and above the level. That
      // rules out a falling crossing, and also a curve that only touches the level at a peak or a
      // low.
      EXPECT_LT(yAt(*t, x - 1), level);
      EXPECT_GT(yAt(*t, x + 1), level);
      return;
    }
    case Claim::kEverywhere:
      // Covers every sample of the trace. A sample that is not finite fails the comparison too, so
      // the claim can only hold for a curve without gaps.
      for (const float y : t->y) EXPECT_NEAR(y, std::stod(v[0]), tolerance(v[0]));
      return;
    case Claim::kSameAs:
      ASSERT_NE(other, nullptr);
      for (std::size_t k = 0; k < kTracePoints; ++k) {
        // Both curves may have a gap at the same degree. If only one of them does, the comparison
        // runs and fails, so the gaps have to match as well as the heights.
        if (std::isfinite(t->y[k]) || std::isfinite(other->y[k])) {
          EXPECT_NEAR(t->y[k], other->y[k], 1e-4);
        }
      }
      return;
    case Claim::kMovedLeft: {
      // Works on a copy of the state in which the function stands alone as an unlinked primary
      // with no horizontal shift, keeping its vertical shift, period and amplitude. With link and
      // summation off, traced[0] is that function's curve.
      GrapherState unshifted = st;
      unshifted.functions[1] = slot;
      unshifted.functions[1].hShift = 0;
      unshifted.currentFunction = 1;
      unshifted.link = 0;
      unshifted.summation = 0;
      const std::vector<CurveTrace> traced = traceCurves(unshifted);
      ASSERT_FALSE(traced.empty());
      // Guards the conversion below: a negative number of degrees would wrap to a huge index step.
      ASSERT_GE(std::stoi(v[0]), 0) << "a move to the left";
      const auto by = static_cast<std::size_t>(std::stoi(v[0]));
      int compared = 0;
      // A curve moved 90° to the left has at x the height the unmoved one has at x + 90: the moved
      // sine is 1 at 0° because sin 90° = 1. The last `by` samples have no partner inside the
      // trace, so the loop stops ahead of them.
      for (std::size_t k = 0; k + by < kTracePoints; ++k) {
        if (!std::isfinite(t->y[k]) && !std::isfinite(traced[0].y[k + by])) continue;
        EXPECT_NEAR(t->y[k], traced[0].y[k + by], 1e-4) << "at " << static_cast<int>(k) + kTraceFirstX;
        ++compared;
      }
      // Samples without a finite height on either side are skipped above; this makes sure that
      // enough real comparisons were left for the claim to mean something.
      EXPECT_GT(compared, 1000);
      return;
    }
    default:
      return;
  }
}

class LessonClaim : public ::testing::TestWithParam<Case> {};

// Finds the one caption that contains the case's words, makes sure the case's values are really
// said there, then plays the lesson to the end of that caption's step and checks the claim on what
// is shown.
TEST_P(LessonClaim, HoldsOnTheScreenItsStepEndsOn) {
  const Case& c = GetParam();
  const KeyScript script = lessonScript(c.lesson);
  std::optional<std::size_t> mark;
  for (std::size_t m = 0; m < script.marks.size(); ++m) {
    if (script.marks[m].kind != ScriptMark::Kind::kCaption) continue;
    if (script.marks[m].caption.find(c.words) == std::string::npos) continue;
    // A second match would leave open which step the claim is about, so the words must be unique
    // within the lesson.
    ASSERT_FALSE(mark) << "two captions say \"" << c.words << "\"";
    mark = m;
  }
  ASSERT_TRUE(mark) << "no caption of " << c.lesson << " says \"" << c.words << "\"";
  const std::set<std::string> written = numbersIn(c.words);
  for (const std::string& value : c.values) {
    // Ties the table to the text: without this a row could check a right number that its caption
    // never states. Numbers are compared as a whole, so "5" is not found in "45"; words such as
    // "one", "COS" or "amplitude" are searched for regardless of case.
    const bool stands =
        isNumber(value) ? written.contains(value) : lowered(c.words).find(lowered(value)) != std::string::npos;
    EXPECT_TRUE(stands) << value << " is not in \"" << c.words << "\"";
  }
  checkClaim(c, runFirstKeys(script, stepEnd(script, *mark)));
}

INSTANTIATE_TEST_SUITE_P(ShippedLessons, LessonClaim, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& c) {
                           // Many rows share a lesson, and GoogleTest requires unique names, so
                           // the row's index is added.
                           return testing::testName(std::string(c.param.lesson)) + "_" + std::to_string(c.index);
                         });

class ShippedLesson : public ::testing::TestWithParam<std::string> {};

// Every number a caption gives stands in the words of a claim checked above.
TEST_P(ShippedLesson, EveryNumberItsCaptionsGiveIsChecked) {
  // Goes the other way from LessonClaim, from the captions to the table, so that a number newly
  // written into a lesson fails until a row covers it. Counts written as words are not seen by
  // numbersIn and are not demanded here.
  const KeyScript script = lessonScript(GetParam());
  int captions = 0;
  for (const ScriptMark& m : script.marks) {
    if (m.kind != ScriptMark::Kind::kCaption) continue;
    ++captions;
    std::set<std::string> claimed;
    for (const Case& c : cases()) {
      // All numbers in a matching row's words count as covered, not just those in its values. The
      // words of a new row should therefore reach no further than what its claim, together with
      // other rows, checks.
      if (c.lesson == GetParam() && m.caption.find(c.words) != std::string::npos) claimed.merge(numbersIn(c.words));
    }
    for (const std::string& n : numbersIn(m.caption)) {
      EXPECT_TRUE(claimed.contains(n)) << "nothing checks the " << n << " of: " << m.caption;
    }
  }
  // A lesson with no captions would pass the loop without a single check.
  EXPECT_GE(captions, 3);
}

// Each step ends back at the command bar, having changed what the grapher holds: no answer was
// refused and asked again, no command left things as they were.
// A goal's step is the keys that meet it; one the screen met already has none and changes nothing.
TEST_P(ShippedLesson, EveryStepIsAnsweredAndChangesTheGraph) {
  // Cuts the lesson into steps at its pauses and goals, plays the script up to each of those ends,
  // and compares the state there with the state at the previous end. Captions do not cut a step.
  std::vector<MetGoal> goals;
  const KeyScript script = lessonScript(GetParam(), &goals);
  struct End {
    std::size_t at;
    bool goal = false;
    bool metAlready = false;
  };
  std::vector<End> ends;
  // Advances once for each goal mark. This stays in step because lessonScript records exactly one
  // MetGoal for each of them, in the same order.
  auto goal = goals.begin();
  for (const ScriptMark& m : script.marks) {
    if (m.kind == ScriptMark::Kind::kPause) ends.push_back({m.before});
    if (m.kind == ScriptMark::Kind::kGoal) {
      // Uses goal->at and not m.before: the mark stands ahead of the keys that meet the goal, and
      // the step has to include them.
      ends.push_back({goal->at, true, goal->already});
      ++goal;
    }
  }
  // A lesson may end with its last goal met; any other end is a step of its own.
  if (ends.empty() || !ends.back().goal || ends.back().at != script.keys.size()) ends.push_back({script.keys.size()});
  std::size_t begin = 0;
  std::optional<GrapherState> before;
  for (const auto& [end, isGoal, metAlready] : ends) {
    const Step step = runFirstKeys(script, end);
    // This text is the command bar's first entry. While a dialog still waits for an answer, its
    // questions occupy these rows instead.
    EXPECT_EQ(step.session->text(26, 8, 23), "[F1]  SET UP A FUNCTION") << "keys " << begin << " to " << end;
    const GrapherState& st = step.session->grapher.state;
    // The first step has nothing to be compared with, so only its command bar and its keys are
    // checked.
    if (before) {
      const auto same = [](const FunctionSlot& a, const FunctionSlot& b) {
        return a.type == b.type && a.amplitude == b.amplitude && a.period == b.period && a.hShift == b.hShift &&
               a.vShift == b.vShift;
      };
      // Only what is listed here counts as a change. A lesson step that altered nothing but some
      // other part of the state would be reported as changing nothing, so a new setting that
      // lessons can change has to be added to this list.
      const bool unchanged = same(st.functions[1], before->functions[1]) &&
                             same(st.functions[2], before->functions[2]) && st.density == before->density &&
                             st.connection == before->connection && st.summation == before->summation &&
                             st.link == before->link && st.colorSet == before->colorSet;
      // Works in both directions: an ordinary step must change something, and a goal the screen
      // met already must change nothing.
      EXPECT_EQ(unchanged, metAlready) << "keys " << begin << " to " << end
                                       << (unchanged ? " change nothing" : " change the screen of a goal met already");
    }
    // Likewise for the keys: a step has at least one, except for a goal met already, which has
    // none. Two pauses with no key between them fail here.
    EXPECT_EQ(end > begin, !metAlready) << "keys " << begin << " to " << end;
    before = st;
    begin = end;
  }
}

// A refused answer sounds 800 Hz with no 1000 Hz after it, and is asked again; so does only an
// accepted period in the edit dialog, which the keys played count.
TEST_P(ShippedLesson, NoAnswerIsRefused) {
  // Plays the whole lesson once and listens to it, so a refusal is noticed even if a later answer
  // put things right before the step ended.
  const KeyScript script = lessonScript(GetParam());
  std::string text = formatKeyScript(script.keys);
  // Line breaks in the formatted script could split a sequence that the pattern below has to match
  // in one piece.
  std::erase(text, '\n');
  Session s(text);
  s.run();
  const std::vector<Tone>& tones = s.tones();
  int alone = 0;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    // Counts each 800 Hz tone that is not directly followed by 1000 Hz, including one at the very
    // end. The tones 800, 800, 1000 of one refused and one accepted answer count as 1.
    alone += tones[i].frequency == 800 && (i + 1 == tones.size() || tones[i + 1].frequency != 1000);
  }
  // F7, then with a linked pair the chooser's Enter, with or without an arrow key before it, then
  // choice 3, the period. If the chooser or the menu's numbering changes, this pattern has to
  // change with it.
  static const std::regex periodEdit(R"(\{F7\}(\{Enter\}|\{Right\}\{Enter\}|\{Left\}\{Enter\})?3\{Enter\})");
  const auto periodEdits =
      std::distance(std::sregex_iterator(text.begin(), text.end(), periodEdit), std::sregex_iterator());
  // Equality and not an upper limit: each period edit accounts for exactly one such tone, so a
  // single refusal anywhere in the lesson tips the balance.
  EXPECT_EQ(alone, periodEdits);
}

// The list is read from the lessons directory, so the set of tests follows the files there. Names
// come from the stems alone, so two stems must not turn into the same test name.
INSTANTIATE_TEST_SUITE_P(All, ShippedLesson, ::testing::ValuesIn(shippedLessons()),
                         [](const ::testing::TestParamInfo<std::string>& c) { return testing::testName(c.param); });

}  // namespace
}  // namespace pelmorvian
