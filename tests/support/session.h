// Runs the grapher in-process on a key script, with optional hooks before chosen keys.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "backends/headless/headless_platform.h"
#include "backends/output/screen_text.h"
#include "console/console.h"
#include "core/run_grapher.h"
#include "model/grapher.h"
#include "support/printers.h"

namespace pelmorvian::testing {

// A headless backend that lets a test act just before the program receives key n (from 0).
class HookedPlatform final : public Platform {
 public:
  using Hook = std::function<void()>;
  explicit HookedPlatform(std::vector<ScriptKey> keys) : inner_(std::move(keys)) {}

  void attach(const Framebuffer& fb) override { inner_.attach(fb); }
  Key pollKey() override {
    ++polls_;
    const std::size_t before = inner_.keysLeft();
    const Key k = inner_.pollKey();
    if (inner_.keysLeft() != before) ++taken_;
    return k;
  }
  Key waitKey() override {
    if (inner_.keysLeft() > 0) runHook();
    return inner_.waitKey();
  }
  Key waitKeyUntil(double deadline) override {
    if (inner_.keysLeft() > 0) runHook();
    return inner_.waitKeyUntil(deadline);
  }
  void playTone(int f, double t) override { inner_.playTone(f, t); }
  double now() override { return inner_.now(); }
  bool showsWhilePolling() override { return showsWhilePolling_ || inner_.showsWhilePolling(); }
  // As a backend that shows the screen while the program polls (a window, the page) answers.
  void showWhilePolling() { showsWhilePolling_ = true; }

  void before(std::size_t keyIndex, Hook hook) { hooks_[keyIndex] = std::move(hook); }
  const HeadlessPlatform& inner() const { return inner_; }
  // How many times the program has polled the keyboard: a measure of a plot pass's work.
  std::uint64_t polls() const { return polls_; }

 private:
  void runHook() {
    const auto it = hooks_.find(taken_);
    ++taken_;
    if (it != hooks_.end()) it->second();
  }

  HeadlessPlatform inner_;
  std::map<std::size_t, Hook> hooks_;
  std::size_t taken_ = 0;
  std::uint64_t polls_ = 0;
  bool showsWhilePolling_ = false;
};

// The type of a name as the dialogs take it; kNone for "" or any other text.
inline FunctionType typeNamed(std::string_view name) { return parseFunctionType(name).value_or(FunctionType::kNone); }

inline std::vector<ScriptKey> keysOf(std::string_view script) {
  Result<KeyScript> parsed = parseKeyScript(script);
  EXPECT_TRUE(parsed.ok()) << parsed.error() << "\n" << script;
  return parsed ? std::move(parsed->keys) : std::vector<ScriptKey>{};
}

// Key positions found in the script itself, so that they follow when the script changes.
// The number of keys of a script, which is the position of the key that follows it.
inline std::size_t keyCount(std::string_view script) { return keysOf(script).size(); }

// The position (from 0) of the n-th (from 1) occurrence of a key, itself written as a one-key
// script such as "{Esc}" or "x"; a position past the end, and a failure, when there is none.
inline std::size_t keyIndex(std::string_view script, std::string_view key, int n = 1) {
  const std::vector<ScriptKey> keys = keysOf(script);
  const std::vector<ScriptKey> wanted = keysOf(key);
  EXPECT_EQ(wanted.size(), 1u) << key << " is not one key";
  for (std::size_t i = 0; i < keys.size() && wanted.size() == 1; ++i) {
    if (keys[i].key == wanted[0].key && --n == 0) return i;
  }
  ADD_FAILURE() << key << " does not occur that often in " << script;
  return keys.size();
}

// The options and slots as start-up and clear all leave them.
inline void expectClearedOptions(const GrapherState& st) {
  EXPECT_EQ(st.currentFunction, 1);
  EXPECT_EQ(st.colorSet, 0);
  EXPECT_EQ(st.density, 1);
  EXPECT_EQ(st.connection, 0);
  EXPECT_EQ(st.summation, 0);
  EXPECT_EQ(st.link, 0);
  EXPECT_TRUE(!isDefined(st.functions[1]));
  EXPECT_TRUE(!isDefined(st.functions[2]));
}

class Session {
 public:
  explicit Session(std::string_view script) : platform(keysOf(script)), console(platform), grapher(console) {}

  // Runs until the program ends or waits with no key left; returns the exit code.
  int run() {
    exitCode = runProgram(grapher);
    return exitCode;
  }

  const Framebuffer& fb() const { return console.screen.framebuffer(); }
  GrapherState& state() { return grapher.state; }
  const std::vector<Tone>& tones() const { return platform.inner().tones(); }

  // Characters of a run of cells (UTF-8), and the glyph attribute of one cell.
  static std::string text(const Framebuffer& f, int row, int column, int count) {
    std::string out;
    for (int c = column; c < column + count; ++c) out += readCell(f, row, c).character;
    return out;
  }
  static int attribute(const Framebuffer& f, int row, int column) { return readCell(f, row, column).attribute; }
  std::string text(int row, int column, int count) const { return text(fb(), row, column, count); }
  int attribute(int row, int column) const { return attribute(fb(), row, column); }

  // The screen as it stands just before key n (from 0) is taken; filled in by run().
  std::shared_ptr<Framebuffer> captureBefore(std::size_t keyIndex) {
    auto shot = std::make_shared<Framebuffer>();
    platform.before(keyIndex, [this, shot] { *shot = fb(); });
    return shot;
  }
  // The same, just before the last key of the script.
  std::shared_ptr<Framebuffer> captureBeforeLastKey() { return captureBefore(platform.inner().keysLeft() - 1); }
  int pixel(int x, int y) const { return fb().at(x, y); }
  // Pixels of the attribute in the rectangle, edges included; the whole screen by default.
  int count(int attribute, int x0 = 0, int y0 = 0, int x1 = kScreenWidth - 1, int y1 = kScreenHeight - 1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) n += pixel(x, y) == attribute;
    }
    return n;
  }

  HookedPlatform platform;
  Console console;
  Grapher grapher;
  int exitCode = -1;
};

// How many tones a run of the script sounds, to find where the tones of what follows it begin.
inline std::size_t toneCount(std::string_view script) {
  Session s(script);
  s.run();
  return s.tones().size();
}

}  // namespace pelmorvian::testing
