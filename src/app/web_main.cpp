// The web page's program: the page's options as command-line arguments, the grapher on the browser
// backend, started afresh whenever the page opens a lesson or begins a recording.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/lesson_check.h"
#include "app/lesson_goals.h"
#include "app/options.h"
#include "app/page_curves.h"
#include "app/page_session.h"
#include "backends/common/key_names.h"
#include "backends/common/key_script.h"
#include "backends/web/web_platform.h"
#include "console/console.h"
#include "console/terminal_text.h"
#include "core/run_grapher.h"
#include "dialogs/edit_dialog.h"

namespace {

using namespace pelmorvian;

// During a drag the curve moves on at once: its features are told once it stops.
PageFunctions pageFunctions(const GrapherState& st, PageCurves& curves, bool live) {
  PageFunctions f;
  for (std::size_t i = 0; i < 2; ++i) {
    const FunctionSlot& s = st.functions[i + 1];
    f.functions[i] = {functionTypeName(s.type), s.amplitude, s.period, s.hShift, s.vShift};
  }
  f.linked = st.currentFunction == 2 && isDefined(st.functions[2]);
  for (const FunctionTypeTraits& t : kFunctionTypes) f.types.push_back(t.name);
  f.curves = curves.names();
  f.featuresKnown = !live;
  if (!live) f.features = curves.features();
  f.handle = &curves;
  return f;
}

// The Explore panel's values by the page's names, and the edit menu's choice that changes each.
struct PageValue {
  const char* name;
  EditChoice choice;
};
constexpr PageValue kPageValues[] = {
    {"type", EditChoice::kType},     {"amplitude", EditChoice::kAmplitude}, {"period", EditChoice::kPeriod},
    {"hShift", EditChoice::kShifts}, {"vShift", EditChoice::kShifts},
};

// The goal the replay holds at, as the page's goal calls read it: the state it is checked against
// and a state that draws the goal's curves, whose traces the page's Trace and Listen take.
class PageGoal {
 public:
  void reach(const ScriptGoal& goal, const GrapherState& state) {
    goal_ = goal;
    state_ = &state;
    ghost_ = goalState(goal, state);
    curves_.follow(&ghost_);
  }
  void leave() {
    state_ = nullptr;
    curves_.follow(nullptr);
  }
  bool met() const { return state_ && goalMet(*state_, goal_); }
  std::size_t end() const { return goal_.end; }
  // Left with the run, whose state it reads.
  struct LeftAtEnd {
    PageGoal& goal;
    ~LeftAtEnd() { goal.leave(); }
  };
  PageCurves& curves() { return curves_; }
  // The curves' names, one a line.
  std::string curveNames() const {
    std::string out;
    for (const std::string_view n : curves_.names()) {
      if (!out.empty()) out += '\n';
      out += n;
    }
    return out;
  }
  // The keys that meet it from the state as it stands, by the names the page presses them by, one a line.
  const std::string& keys() {
    keys_.clear();
    if (!state_) return keys_;
    const std::string script = keysToMeet(*state_, goal_);
    for (std::size_t at = 0; at < script.size(); ++at) {
      std::string name(1, script[at]);
      if (script[at] == '{') {
        const std::size_t close = script.find('}', at);
        name = script.substr(at + 1, close - at - 1);
        if (name == "Left" || name == "Right") name.insert(0, "Arrow");
        at = close;
      }
      if (!keys_.empty()) keys_ += '\n';
      keys_ += name;
    }
    return keys_;
  }
  // The goal in words, as the description says the curves.
  const std::string& words() {
    words_ = "The goal: " + goalWords(goal_) + ".";
    if (!curves_.features().empty()) words_ += " " + curves_.features();
    return words_;
  }

 private:
  ScriptGoal goal_;
  const GrapherState* state_ = nullptr;
  GrapherState ghost_;
  PageCurves curves_;
  std::string keys_;
  std::string words_;
};

// Follows the run's state for as long as the run lasts.
class Following {
 public:
  Following(PageCurves& curves, const GrapherState& state) : curves_(curves) { curves_.follow(&state); }
  ~Following() { curves_.follow(nullptr); }
  Following(const Following&) = delete;
  Following& operator=(const Following&) = delete;

 private:
  PageCurves& curves_;
};

// Appends a text as a JSON string, quotes included.
void jsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

// The line and column of a refusal's " at line L, column C": after the name a refusal may
// repeat in braces first, which can hold any words but a '}'.
std::pair<std::size_t, std::size_t> placeIn(std::string_view message) {
  std::size_t from = 0;
  if (message.starts_with('{') || message.starts_with("unknown key {")) from = message.find('}');
  const auto numberAfter = [&](std::string_view words) -> std::size_t {
    const std::size_t at = from < message.size() ? message.find(words, from) : std::string_view::npos;
    if (at == std::string_view::npos) return 1;
    std::size_t n = 0;
    for (from = at + words.size(); from < message.size() && message[from] >= '0' && message[from] <= '9'; ++from) {
      n = n * 10 + static_cast<std::size_t>(message[from] - '0');
    }
    return n > 0 ? n : 1;
  };
  const std::size_t line = numberAfter(" at line ");
  return {line, numberAfter(", column ")};
}

// How the program reads a lesson's key script, for the page's editor, as JSON.
std::string parseAnswer(std::string_view script) {
  const Result<KeyScript> parsed = parseKeyScript(script);
  char head[128];
  if (!parsed) {
    const auto [line, column] = placeIn(parsed.error());
    std::snprintf(head, sizeof head, R"({"ok":false,"line":%zu,"column":%zu,"message":)", line, column);
    std::string answer = head;
    jsonString(answer, parsed.error());
    return answer += '}';
  }
  const bool ends = !parsed->keys.empty() && parsed->keys.back().ends();
  // Every mark the replay counts as a step: a goal as a pause.
  const auto steps = std::count_if(parsed->marks.begin(), parsed->marks.end(),
                                   [](const ScriptMark& m) { return m.kind != ScriptMark::Kind::kCaption; });
  std::snprintf(head, sizeof head, R"({"ok":true,"keys":%zu,"steps":%zu,"ends":%s})", parsed->keys.size(),
                static_cast<std::size_t>(steps), ends ? "true" : "false");
  return head;
}

// The page's text of `size` bytes.
std::string_view textOf(const char* text, int size) {
  return text != nullptr && size > 0 ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

// A copy the page's script frees.
char* forCaller(const std::string& text) {
  auto* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

// The page's calls into the program, with the handle it was given at the command bar. Each
// answers from the state as it stands; none of them waits.
extern "C" {

// The trace's line for a move along a curve, as shown or (`spoken` not 0) as said; UTF-8, valid
// until the next call.
__attribute__((used)) const char* pelmorvian_page_trace(PageCurves* curves, int curve, int fromX, int toX, int spoken) {
  return curves->traceLine(static_cast<std::size_t>(curve), fromX, toX, spoken != 0).c_str();
}

// A curve's value at a whole degree in units, NaN where undefined.
__attribute__((used)) float pelmorvian_page_value(PageCurves* curves, int curve, int x) {
  return curves->valueAt(static_cast<std::size_t>(curve), x);
}

// The pitch of a curve's point, 0 for silence.
__attribute__((used)) float pelmorvian_page_hertz(PageCurves* curves, int curve, int x) {
  return curves->hertzAt(static_cast<std::size_t>(curve), x);
}

// The edit menu as the Explore panel types it: a line "NAME CHOICE" for each of its values.
__attribute__((used)) const char* pelmorvian_page_edit_menu() {
  static const std::string menu = [] {
    std::string text;
    for (const PageValue& v : kPageValues) {
      if (!text.empty()) text += '\n';
      text += std::string(v.name) + ' ' + std::to_string(static_cast<int>(v.choice));
    }
    return text;
  }();
  return menu.c_str();
}

// Whether the question of the edit menu's `choice` takes `value`, typed as the page types it (a
// finite number, never NaN or an infinity).
__attribute__((used)) int pelmorvian_page_edit_accepts(int choice, float value) {
  return std::isfinite(value) && editAccepts(static_cast<EditChoice>(choice), value) ? 1 : 0;
}

// Whether the state meets the goal the replay holds at (1) or not (0): the page asks after each command.
__attribute__((used)) int pelmorvian_page_goal_met(PageGoal* goal) { return goal->met() ? 1 : 0; }

// The keys that meet the goal from the state as it stands, one a line as the page presses them.
__attribute__((used)) const char* pelmorvian_page_goal_keys(PageGoal* goal) { return goal->keys().c_str(); }

// Where the student's keys at the goal go in the lesson's text: the byte after its marks.
__attribute__((used)) double pelmorvian_page_goal_end(PageGoal* goal) { return static_cast<double>(goal->end()); }

// The goal's curves, for the page's curve calls (trace, value, hertz, sweeps).
__attribute__((used)) PageCurves* pelmorvian_page_goal_curves(PageGoal* goal) { return &goal->curves(); }

// The goal in words: its functions, then its curves' features.
__attribute__((used)) const char* pelmorvian_page_goal_words(PageGoal* goal) { return goal->words().c_str(); }

// A lesson's key script (`size` bytes of UTF-8) as the program reads it, in JSON:
// {"ok":true,"keys":N,"steps":P,"ends":B} (P its step points, goals too; B: its last key ends the run, an
// {after N} with no key after it) or {"ok":false,"line":L,"column":C,"message":"..."}. The
// answer is the caller's, to free().
__attribute__((used)) char* pelmorvian_page_parse(const char* text, int size) {
  return forCaller(parseAnswer(textOf(text, size)));
}

// The names of the keys a key script writes in braces, a line each; the caller's, to free().
__attribute__((used)) char* pelmorvian_page_key_names() {
  std::string names;
  for (const NamedKey& n : kNamedKeys) names.append(n.name) += '\n';
  names.pop_back();
  return forCaller(names);
}

// The sweeps as PageCurves::sweeps lays them out (floats), or null with no curve.
__attribute__((used)) const float* pelmorvian_page_sweeps(PageCurves* curves) {
  const std::vector<float>& s = curves->sweeps();
  return s.empty() ? nullptr : s.data();
}

// A lesson (`size` bytes of UTF-8) checked as --check checks it, on a state and a platform of its
// own that never wait, so the page's run goes on as it was: the check as JSON (checkJson), UTF-8,
// in memory the page frees with _free (null where none was left).
__attribute__((used)) char* pelmorvian_page_check(const char* text, int size) {
  return forCaller(checkJson(checkLesson(textOf(text, size))));
}

// The same of `size` bytes, which may hold a zero: a saved answer opened is checked whole.
__attribute__((used)) char* pelmorvian_page_check_bytes(const char* bytes, int size) {
  const std::string answer =
      checkJson(checkLesson(bytes && size > 0 ? std::string_view(bytes, static_cast<std::size_t>(size)) : ""));
  auto* copy = static_cast<char*>(std::malloc(answer.size() + 1));
  if (copy != nullptr) std::memcpy(copy, answer.c_str(), answer.size() + 1);
  return copy;
}
}

namespace {

// The grapher's runs, one after another for as long as the page lasts.
void runPage(void* context) {
  const auto& words = *static_cast<const std::vector<std::string>*>(context);
  const Result<Options> parsed = parseOptions(words, LessonSource::kPage);
  if (!parsed) {
    // The page is told of the end by a platform it has been told is ready; nothing runs on it.
    WebPlatform refused(RunOptions{});
    report(parsed.error());
    refused.end(2);
    return;
  }
  const Options& options = *parsed;
  WebPlatform platform(options.run);
  const double replayPause = static_cast<double>(options.run.replayDelay) / 1000;
  PageCurves curves;  // outlives every run, as the page keeps its handle
  PageGoal goal;
  PageRestart run;
  for (;;) {
    try {
      PageSession session(platform, std::move(run), replayPause);
      Console console(session.platform());
      Grapher grapher(console);
      const Following following(curves, grapher.state);
      const PageGoal::LeftAtEnd left{goal};
      session.onGoal([&](const ScriptGoal* reached, std::string_view task, std::size_t number, std::size_t goals) {
        if (!reached) {
          goal.leave();
          platform.showGoal({}, 0, 0, nullptr, {});
          return;
        }
        goal.reach(*reached, grapher.state);
        platform.showGoal(goalTask(*reached, task), number, goals, &goal, goal.curveNames());
      });
      grapher.betweenCommands = [&](const GrapherState& st) {
        const bool live = platform.live();
        platform.showFunctions(pageFunctions(st, curves, live));
        // After a plot its curves' features are said once; a drag's, where it stops.
        if (session.takePlotted() && !live && !curves.features().empty()) platform.say({curves.features()});
      };
      const int code = runProgram(grapher);
      session.finish();
      platform.end(code);
      run = platform.awaitRestart();
    } catch (PageRestart& restart) {
      run = std::move(restart);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Each of the page's options comes as one word: one the program refuses is told to the page and
  // left out, and the grapher runs with that option's default.
  auto* words = new std::vector<std::string>;  // the page's for as long as it lasts
  for (int i = 1; i < argc; ++i) {
    if (const Result<Options> alone = parseOptions({argv[i]}, LessonSource::kPage); !alone) {
      showRefusedOption(alone.error());
    } else {
      words->emplace_back(argv[i]);
    }
  }
  runSuspendable(&runPage, words);
  return 0;
}
