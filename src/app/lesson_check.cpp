// The lesson check: the run's own reports, placed in the script and worded for its writer.
#include "app/lesson_check.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "app/lesson_goals.h"
#include "backends/common/key_names.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/number_format.h"
#include "console/terminal_text.h"
#include "core/run_grapher.h"
#include "model/function_type.h"
#include "model/grapher.h"

namespace pelmorvian {
namespace {

// Joins the parts in order. The views may point into temporary strings, such as a std::to_string
// result, because those live until the full call expression ends.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view p : parts) out.append(p);
  return out;
}

// Screen text (code page 437) as UTF-8.
std::string utf8(std::string_view cp437Text) {
  std::string out;
  // The cast keeps bytes from 128 up from becoming negative indexes where char is signed.
  for (const char c : cp437Text) cp437::appendUtf8(out, cp437::kToUnicode[static_cast<unsigned char>(c)]);
  return out;
}

// What a writer typed, quoted as the program's messages quote it.
std::string quoted(std::string_view cp437Text) { return cat({"\"", escapedForTerminal(utf8(cp437Text)), "\""}); }

// A key as a script writes it: {Name}, or the character quoted.
std::string keyName(Key k) {
  // Names are tried before characters, so a character key that has a name is shown by it. A key
  // with neither falls through to its scan code.
  for (const NamedKey& n : kNamedKeys) {
    if (n.key == k) return cat({"{", n.name, "}"});
  }
  if (k.isChar()) return quoted(std::string(1, k.asChar()));
  return cat({"{scan code ", std::to_string(k.code), "}"});
}

// A real as the side panel shows it, without its blanks.
std::string number(float v) {
  std::string s = formatNumber(v);
  // Text of blanks alone ends up empty: the first erase removes it all, and the second then gets
  // npos + 1, which is 0.
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string onOff(float flag) { return flag == 1 ? "ON" : "OFF"; }

std::string functionText(std::string_view which, const FunctionSlot& f) {
  return cat({which, " ", functionTypeName(f.type), " amp. ", number(f.amplitude), ", period ", number(f.period),
              ", h. shift ", number(f.hShift), ", v. shift ", number(f.vShift)});
}

std::string stateText(const GrapherState& st) {
  const FunctionSlot& primary = st.functions[1];
  const FunctionSlot& secondary = st.functions[2];
  // The secondary is named only while it is the current function. One still defined in its slot
  // while the primary is current reads as "secondary none".
  return cat({isDefined(primary) ? functionText("primary", primary) : "primary none", "; ",
              st.currentFunction == 2 && isDefined(secondary) ? functionText("secondary", secondary) : "secondary none",
              "; color set ", number(st.colorSet), "; density ", number(st.density), "; connect ", onOff(st.connection),
              "; summation ", onOff(st.summation), "; link ", onOff(st.link)});
}

std::string jsonString(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
  return cat({std::to_string(n), " ", n == 1 ? one : many});
}

// The goal of the `n`-th goal mark.
const ScriptGoal& goalMark(const KeyScript& script, std::size_t n) {
  for (const ScriptMark& m : script.marks) {
    // The count goes down only at goal marks, because the kind is tested first. With n = 1 the
    // first goal makes it 0 and the second is returned.
    if (m.kind == ScriptMark::Kind::kGoal && n-- == 0) return m.goal;
  }
  return script.marks.front().goal;  // not reached: n counts the script's own goals
}

}  // namespace

LessonWatch::LessonWatch(HeadlessPlatform& inner, const KeyScript& script) : inner_(inner), script_(script) {
  for (const ScriptMark& m : script.marks) {
    // Goals are listed in the order of their marks, so an index into this list is also the n that
    // goalMark takes.
    if (m.kind == ScriptMark::Kind::kGoal) goals_.goals.push_back({m.goal.line, m.before, std::nullopt});
  }
}

// Tests the goal whose step is running and records how many keys had been taken when it was first
// met. A later change that undoes the goal does not clear the record.
void LessonWatch::GoalSteps::tryActive(const KeyScript& script, std::size_t taken, const GrapherState* state) {
  if (!active || !state) return;
  GoalCheck& g = goals[*active];
  if (!g.metAfter && goalMet(*state, goalMark(script, *active))) g.metAfter = taken;
}

void LessonWatch::GoalSteps::reach(const KeyScript& script, std::size_t key, std::size_t taken,
                                   const GrapherState* state) {
  // Handles the marks standing at or before this key. The position is kept between calls, so a
  // mark is handled once, and the loop relies on the marks being in key order.
  for (; marksReached < script.marks.size() && script.marks[marksReached].before <= key; ++marksReached) {
    const ScriptMark& m = script.marks[marksReached];
    // A step point ends the step of the goal before it.
    if (m.kind == ScriptMark::Kind::kPause) active.reset();
    if (m.kind != ScriptMark::Kind::kGoal) continue;
    // A new goal replaces the one before it and is tested at once, so a goal the state already
    // meets is recorded with no further key.
    active = goalsReached++;
    tryActive(script, taken, state);
  }
}

// Runs after the inner platform has delivered a key and before the program acts on it. Marks in
// front of the key are therefore tested against the state the earlier keys made: a goal before key
// index 5 sees the work of keys 0 to 4. An empty poll counts for nothing.
Key LessonWatch::taken(Key k, bool polled) {
  if (k.isNone()) return k;
  goals_.reach(script_, taken_, taken_, state_);
  const std::size_t index = taken_++;
  if (inError_ && k.isChar(kEscChar)) inError_ = false;
  // The first key taken after a prompt marks where the answer starts, so that a refusal can point
  // there and not at the key that ended the answer.
  if (prompt_ && !answerStart_) answerStart_ = index;
  polled_ = polled;
  return k;
}

Key LessonWatch::pollKey() { return taken(inner_.pollKey(), true); }
Key LessonWatch::waitKey() { return taken(inner_.waitKey(), false); }
Key LessonWatch::waitKeyUntil(double deadline) { return taken(inner_.waitKeyUntil(deadline), false); }

ScriptPlace LessonWatch::placeOf(std::size_t key) const {
  // An index past the last key gives the last key's place; a script with no keys gives a default
  // place.
  if (key < script_.places.size()) return script_.places[key];
  return script_.places.empty() ? ScriptPlace{} : script_.places.back();
}

void LessonWatch::find(std::size_t key, std::string text) {
  // Findings beyond the limit are only counted, so the totals and the status still take them into
  // account.
  if (findings_.size() < kMostFindings) {
    findings_.push_back({placeOf(key), std::move(text)});
  } else {
    ++unlisted_;
  }
}

void LessonWatch::asked(std::string_view prompt) {
  prompt_ = utf8(prompt);
  answerStart_.reset();
}

void LessonWatch::answered(std::string_view line) {
  // The prompt and the answer are kept after the prompt closes, because refused and commandEnds
  // word their findings from them. With no start noted, the place is that of the key last taken.
  lastPrompt_ = prompt_.value_or("");
  lastAnswer_ = std::string(line);
  lastAnswerStart_ = answerStart_.value_or(taken_ - 1);
  prompt_.reset();
}

void LessonWatch::refused(bool redo) {
  find(lastAnswerStart_,
       cat({lastPrompt_, "? refused ", quoted(lastAnswer_), redo ? ": Redo from start" : "", ", asked again"}));
}

void LessonWatch::ignored(Key key) {
  std::string where;
  // The innermost state is tested first: an error message can stand over a prompt, and a prompt
  // within a command.
  if (inError_) {
    where = "at the error message, which only {Esc} leaves";
  } else if (prompt_) {
    where = cat({"at ", *prompt_, "?"});
  } else if (polled_) {
    where = "during the plot";
  } else if (command_) {
    where = cat({"in ", keyName(*command_)});
  } else {
    where = "at the command bar";
  }
  find(taken_ - 1, cat({keyName(key), " dropped ", where}));
}

void LessonWatch::error(std::string_view message) {
  // Two flags with different lives: errorShown_ lasts until the next command begins and keeps
  // commandEnds from adding a second finding, while inError_ ends when {Esc} is taken.
  errorShown_ = true;
  inError_ = true;
  const std::string shown = cat({"\"", utf8(message), "\" and waits for {Esc}"});
  if (command_) {
    find(commandKey_, cat({keyName(*command_), " shows ", shown}));
  } else {
    find(taken_ - 1, "the program shows " + shown);
  }
}

void LessonWatch::commandBegins(Key key) {
  command_ = key;
  // The command key has just been taken, so its index is one less than the count. Findings about
  // the command as a whole are placed here, though they may be made many keys later.
  commandKey_ = taken_ - 1;
  errorShown_ = false;
  lastPrompt_.clear();
  lastAnswer_.clear();
}

void LessonWatch::commandEnds(bool changed) {
  const Key key = command_.value_or(Key{});
  command_.reset();
  prompt_.reset();
  // Goals are tested at the end of a command even if it changed nothing, so the recorded count
  // includes the command's last key.
  goals_.tryActive(script_, taken_, state_);
  // An error has already made its own finding, and without a state there is nothing to word the
  // reason from.
  if (changed || errorShown_ || !state_) return;
  const GrapherState& st = *state_;
  const std::string answer = cat({lastPrompt_, "? answered ", quoted(lastAnswer_)});
  std::string why;
  switch (key.scanCode()) {
    case ScanCode::kF1:
      why = "the function set up is the one there was";
      break;
    case ScanCode::kF2:
      why = "the density stays " + number(st.density) + " ({Right} or {Left} changes it)";
      break;
    case ScanCode::kF3:
      why = "connect stays " + onOff(st.connection) + " ({Right} or {Left} switches it)";
      break;
    case ScanCode::kF4:
      why = "summation stays " + onOff(st.summation) + " ({Right} or {Left} switches it)";
      break;
    case ScanCode::kF6:
      why = "nothing was set";
      break;
    case ScanCode::kF7:
      // F7 stopped at its first question has edited nothing; at a later one the value given was
      // the one already there.
      why = lastPrompt_ == "CHOOSE:" ? answer + ", which edits nothing" : answer + ", the value it had";
      break;
    case ScanCode::kF8:
      why = answer + ", and the program goes on";
      break;
    default:
      return;
  }
  find(commandKey_, cat({keyName(key), " changed nothing: ", why}));
}

LessonCheck LessonWatch::result(const GrapherState& state) const {
  LessonCheck check;
  check.findings = findings_;
  check.unlisted = unlisted_;
  const std::size_t left = inner_.keysLeft();
  const std::size_t consumed = script_.keys.size() - left;
  if (left > 0) {
    // An end mark is no key, so it is left out: with three entries left, the last of them an end
    // mark, two keys are reported as never read.
    const auto unread =
        static_cast<std::size_t>(std::count_if(script_.keys.end() - static_cast<std::ptrdiff_t>(left),
                                               script_.keys.end(), [](const ScriptKey& k) { return !k.ends(); }));
    if (unread > 0 && check.findings.size() >= kMostFindings) {
      ++check.unlisted;
    } else if (unread > 0) {
      check.findings.push_back(
          {placeOf(consumed),
           cat({"the program has ended before this key: ", counted(unread, "key is", "keys are"), " never read"})});
    }
  }
  // Marks stand before the key they come with; those after the last key are reached when the
  // run ends for want of keys, not at an {after N} that ends it.
  const bool endsAtAfter = !script_.keys.empty() && script_.keys.back().ends();
  const bool endReached = left == 0 && !endsAtAfter;
  for (const ScriptMark& m : script_.marks) {
    // With 4 keys consumed, a mark before index 3 has been reached. One before index 4 counts only
    // if the script simply ran out of keys there.
    if (!(m.before < consumed || (m.before == consumed && endReached))) continue;
    if (m.kind == ScriptMark::Kind::kPause) ++check.steps;
    if (m.kind == ScriptMark::Kind::kCaption && !m.caption.empty()) ++check.captions;
  }
  // Works on a copy, so asking for the result leaves the watch unchanged. Goals placed after the
  // last key are tested here, since no further key arrives to reach them.
  GoalSteps goals = goals_;
  if (endReached) goals.reach(script_, consumed, taken_, &state);
  check.goals = goals.goals;
  // In the order they stand in the script: a command's own finding comes at its end.
  std::stable_sort(check.findings.begin(), check.findings.end(), [](const CheckFinding& a, const CheckFinding& b) {
    // Compares line first, then column. The sort is stable, so findings at one place keep the
    // order they were made in.
    return std::pair(a.place.line, a.place.column) < std::pair(b.place.line, b.place.column);
  });
  // A script without goals passes on findings alone, as 0 of 0 are met.
  check.status = check.findings.empty() && check.unlisted == 0 && goalsMet(check) == check.goals.size() ? 0 : 1;
  check.state = stateText(state);
  if (inError_) {
    check.state += "; waiting for {Esc} at the error message";
  } else if (prompt_) {
    // A command or prompt still open here means the run ended inside it, so the state line says
    // where it was waiting.
    check.state += cat({"; waiting at ", *prompt_, "?"});
  } else if (command_ && command_->is(ScanCode::kF8)) {
    check.state += "; ended by {F8}";
  } else if (command_) {
    check.state += "; in " + keyName(*command_);
  }
  return check;
}

LessonCheck checkLesson(std::string_view utf8Script) {
  Result<KeyScript> script = parseKeyScript(utf8Script);
  if (!script) {
    LessonCheck check;
    // Status 2 is kept for a script that does not parse. Nothing is run, and the parser's reason
    // is the one finding.
    check.status = 2;
    check.findings.push_back(
        {placeOfFault(script.error()).value_or(ScriptPlace{}), escapedForTerminal(script.error())});
    return check;
  }
  HeadlessPlatform platform(script->keys, script->marks);
  LessonWatch watch(platform, *script);
  Console console(watch);
  // The watch is connected twice: as the platform it sees the keys, and through the keyboard it
  // hears what the program did with them.
  console.keyboard.watch(&watch);
  Grapher grapher(console);
  watch.follow(&grapher.state);
  runProgram(grapher);
  return watch.result(grapher.state);
}

std::size_t goalsMet(const LessonCheck& check) {
  return static_cast<std::size_t>(
      std::count_if(check.goals.begin(), check.goals.end(), [](const GoalCheck& g) { return g.metAfter.has_value(); }));
}

std::size_t keysUsed(const LessonCheck& check) {
  std::size_t keys = 0;
  // A goal costs the keys between its mark and the moment it was met: placed at 5 and met after 9,
  // it adds 4. An unmet goal adds nothing, so this total says little without goalsMet.
  for (const GoalCheck& g : check.goals) keys += g.metAfter ? *g.metAfter - g.at : 0;
  return keys;
}

std::string checkText(const LessonCheck& check) {
  std::string out;
  for (const CheckFinding& f : check.findings) {
    out +=
        cat({"line ", std::to_string(f.place.line), ", column ", std::to_string(f.place.column), ": ", f.text, "\n"});
  }
  // A refused script never ran, so it has no goals, counts or state to show.
  if (check.status == 2) return out;
  if (check.unlisted > 0) out += cat({"and ", counted(check.unlisted, "finding", "findings"), " more, not listed\n"});
  for (std::size_t n = 0; n < check.goals.size(); ++n) {
    const GoalCheck& g = check.goals[n];
    out += cat({"goal ", std::to_string(n + 1), " (line ", std::to_string(g.line),
                "): ", g.metAfter ? "met after key " + std::to_string(*g.metAfter) : "not met", "\n"});
  }
  out += cat({counted(check.captions, "caption", "captions"), ", ", counted(check.steps, "step point", "step points")});
  if (!check.goals.empty()) {
    out += cat({", ", std::to_string(goalsMet(check)), " of ", counted(check.goals.size(), "goal", "goals"), " met"});
  }
  // The total includes the findings that were not listed, so it can exceed the number of lines
  // above.
  out += cat({"; ", counted(check.findings.size() + check.unlisted, "finding", "findings"), "\n"});
  return out + "state: " + check.state + "\n";
}

std::string answerLine(std::string_view name, const LessonCheck& check) {
  const std::string who = escapedForTerminal(name);
  if (check.status == 2) {
    return cat({who, ": ", check.findings.empty() ? "cannot be read" : check.findings.front().text, "\n"});
  }
  return cat({who, ": ", std::to_string(goalsMet(check)), " of ", counted(check.goals.size(), "goal", "goals"),
              " met, ", counted(keysUsed(check), "key", "keys"), "\n"});
}

std::string checkJson(const LessonCheck& check) {
  std::string out = cat({"{\"status\":", std::to_string(check.status), ",\"findings\":["});
  for (const CheckFinding& f : check.findings) {
    // The first element is known by its address, so commas go between elements and an empty list
    // stays [].
    if (&f != check.findings.data()) out += ',';
    out += cat({"{\"line\":", std::to_string(f.place.line), ",\"column\":", std::to_string(f.place.column),
                ",\"text\":", jsonString(f.text), "}"});
  }
  out += cat({"],\"unlisted\":", std::to_string(check.unlisted), ",\"goals\":["});
  for (const GoalCheck& g : check.goals) {
    if (&g != check.goals.data()) out += ',';
    // A goal not met has null as its key, which keeps it apart from one met after 0 keys.
    out += cat({"{\"line\":", std::to_string(g.line), ",\"met\":", g.metAfter ? "true" : "false",
                ",\"key\":", g.metAfter ? std::to_string(*g.metAfter) : "null", "}"});
  }
  return out + cat({"],\"keysUsed\":", std::to_string(keysUsed(check)), ",\"steps\":", std::to_string(check.steps),
                    ",\"captions\":", std::to_string(check.captions), ",\"state\":", jsonString(check.state), "}"});
}

}  // namespace pelmorvian
