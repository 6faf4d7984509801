// Browser backend: draws into the page's canvas, takes the keys the page pushes, sounds tones
// through Web Audio; the program's waits suspend it (JavaScript Promise Integration, or Asyncify
// where the browser has none), so the page stays responsive. Its calls out are web_calls.h.
#include "backends/web/web_platform.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/common/pacing.h"
#include "backends/common/poll_pacer.h"
#include "backends/web/web_calls.h"
#include "backends/web/web_key_queue.h"
#include "backends/web/web_keys.h"

namespace pelmorvian {
namespace {

// Unpaced, the clock is read once in this many polls: a read costs more than a sample's drawing,
// and this many samples, even slow ones, take far less than a frame.
constexpr int kPollsPerClockRead = 256;
// A wait that does not wait counts as this many polls: what a key starts without polling (a
// dialog's line, a clear) takes longer than a sample, and far less than a frame at this count.
constexpr int kPollsPerWait = 16;
// Between key scripts' keys, which never hold this byte.
constexpr char kRecordedSeparator = '\x1f';
// The faster of a lesson's paced speeds.
constexpr int kFastReplay = 4;
// The modifier bits of a key the page pushes.
constexpr int kCtrl = 1;
constexpr int kAlt = 2;
constexpr int kMeta = 4;
constexpr int kRepeat = 8;

}  // namespace

void showRefusedOption(std::string_view message) {
  pelmorvian_web_option_refused(message.data(), static_cast<int>(message.size()));
}

void runSuspendable(void (*program)(void*), void* context) {
#ifdef PELMORVIAN_JSPI
  pelmorvian_web_start(program, context);
#else
  program(context);
#endif
}

struct WebPlatform::Impl {
  Impl(WebPlatform& o, const RunOptions& r)
      : owner(o), options(r), pacer(r.plotRate), fastPacer(r.plotRate * kFastReplay) {}

  WebPlatform& owner;
  RunOptions options;
  const Framebuffer* framebuffer = nullptr;
  // What the canvas shows: the pixels and colours last presented, and the RGBA made of them.
  using Pixels = decltype(Framebuffer::pixels);
  Pixels shown{};
  std::array<std::uint32_t, kAttributes> shownColours{};  // all zero until the first picture
  std::vector<std::uint32_t> rgba = std::vector<std::uint32_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  KeyQueue keys;
  PollPacer pacer;
  PollPacer fastPacer;  // a lesson replayed at 4x
  Throttle frames{kFrameInterval};
  std::uint64_t polledAtPicture = 0;  // the owner's polls when the last picture was shown
  std::uint64_t polledAtSlow = 0;     // when a poll last came to pollSlow
  std::uint32_t changedRows = 0;      // text rows the pictures changed, for takeChangedRows
  bool shownSinceRead = false;
  bool shownForWait = false;       // showForReading presented, and the program has not run since
  Throttle turns{kFrameInterval};  // the page's, while the program works
  int pollsSinceClock = 0;
  // What the page is told at its next turn, or before anything else it is told: a replay's
  // progress and the keys it gave. Once a frame is all it can show.
  std::optional<ReplayProgress> progress;
  std::string recorded;  // texts of keys, each followed by kRecordedSeparator
  ToneTimeline tones;
  bool ended = false;
  bool live = false;        // the last key taken came from a slider's drag
  bool quiet = false;       // the last key taken was the Explore panel's
  int replaySpeed = 1;      // of the lesson's key taken last: 1, 4, or 0 for instant
  bool replayWait = false;  // the program waits out the pause before a lesson's key
  bool unpaced() const { return live || replaySpeed == 0; }
  // Instant, chosen during the pause before a lesson's key: the key comes at once.
  bool pauseCut() const { return replayWait && pageSpeed == 0; }
  std::uint64_t runs = 0;

  // What the page pushed: its text or bytes, a lesson to start, its replay controls, whether its
  // keys come from a drag.
  std::vector<char> inbox;
  std::optional<KeyScript> lesson;
  bool replayPaused = false;
  int pageSpeed = 1;
  bool replayOnce = false;
  bool pageLive = false;
  bool pageQuiet = false;
  std::deque<bool> quietKeys;  // of the keys not taken yet, which were the panel's
  bool dropping = false;       // keys past the type-ahead are dropped, and the tone was sounded

  static double clock() { return emscripten_get_now() / 1000; }

  // The polls' shortcut ends: what it skips may have changed.
  void pollSlowly() { owner.quietUntil_ = 0; }

  void flush() {
    if (progress) {
      const ReplayProgress p = *progress;
      progress.reset();
      pelmorvian_web_progress(static_cast<double>(p.step), static_cast<double>(p.steps),
                              static_cast<double>(p.keysDone), static_cast<double>(p.keys));
    }
    if (!recorded.empty()) {
      pelmorvian_web_recorded(recorded.data(), static_cast<int>(recorded.size()), 1);
      recorded.clear();
    }
  }

  void present() {
    if (!framebuffer) return;
    frames.done(clock());
    polledAtPicture = owner.polls_;
    std::array<std::uint32_t, kAttributes> colours{};
    for (std::size_t a = 0; a < colours.size(); ++a) {
      const Rgb6 c = framebuffer->palette[a];
      // Little-endian RGBA bytes, opaque.
      colours[a] =
          0xFF000000u | (std::uint32_t{to8Bit(c.blue)} << 16) | (std::uint32_t{to8Bit(c.green)} << 8) | to8Bit(c.red);
    }
    // Only the rows that changed are made again and drawn: a dialog or a replot leaves most alone.
    const Pixels& pixels = framebuffer->pixels;
    int top = 0;
    int bottom = kScreenHeight;
    if (colours == shownColours) {
      while (top < bottom && sameRow(pixels, shown, top)) ++top;
      while (bottom > top && sameRow(pixels, shown, bottom - 1)) --bottom;
    }
    const auto from = static_cast<std::ptrdiff_t>(top) * kScreenWidth;
    const auto to = static_cast<std::ptrdiff_t>(bottom) * kScreenWidth;
    std::transform(pixels.begin() + from, pixels.begin() + to, rgba.begin() + from,
                   [&colours](std::uint8_t a) { return colours[a & 15]; });
    std::copy(pixels.begin() + from, pixels.begin() + to, shown.begin() + from);
    shownColours = colours;
    shownSinceRead = true;
    if (top < bottom) {
      const int first = top / kCellHeight;
      const int last = (bottom - 1) / kCellHeight;
      changedRows |=
          static_cast<std::uint32_t>(((std::uint64_t{1} << (last + 1)) - 1) & ~((std::uint64_t{1} << first) - 1));
    }
    pelmorvian_web_show(reinterpret_cast<const std::uint8_t*>(rgba.data()), kScreenWidth, kScreenHeight, top,
                        bottom - top);
  }

  // Eight pixels at a time: a byte loop would cost as much as making the row again.
  static bool sameRow(const Pixels& a, const Pixels& b, int row) {
    const std::size_t start = static_cast<std::size_t>(row) * kScreenWidth;
    for (std::size_t i = start; i < start + kScreenWidth; i += sizeof(std::uint64_t)) {
      std::uint64_t x = 0;
      std::uint64_t y = 0;
      std::memcpy(&x, a.data() + i, sizeof x);
      std::memcpy(&y, b.data() + i, sizeof y);
      if (x != y) return false;
    }
    return true;
  }

  // Gives the page its turn: key events, painting, its requests; then the program goes on.
  void sleep(double seconds) {
    flush();
    if (frames.due(clock())) present();
    const auto ms = static_cast<unsigned>(std::max(0.0, std::ceil(seconds * 1000)));
    if (ms == 0) {
      pelmorvian_web_yield();
    } else {
      pelmorvian_web_sleep(ms);
    }
    turns.done(clock());
    pollSlowly();
    takeRequest();
  }

  // A lesson the page handed over starts the program afresh, here on the program's own stack.
  void takeRequest() {
    if (!lesson) return;
    KeyScript script = std::move(*lesson);
    lesson.reset();
    throw PageRestart{std::move(script)};
  }

  void report(bool waiting) const { pelmorvian_web_report(static_cast<double>(keys.taken()), waiting ? 1 : 0); }

  void awaitKey() {
    flush();
    report(true);
    takeRequest();  // one set before the wait began finds no one to wake
    while (keys.empty()) {
      pelmorvian_web_await_key();
      takeRequest();
    }
    // The page has just had its turn: the work the key starts (a plot) owes it the next one a
    // frame from now, not at once.
    turns.done(clock());
    pollSlowly();
    report(false);
  }

  Key take() {
    const Key k = keys.take();
    live = pageLive;
    quiet = !quietKeys.empty() && quietKeys.front();
    if (!quietKeys.empty()) quietKeys.pop_front();
    if (!keys.full()) dropping = false;
    pollSlowly();
    report(false);
    return k;
  }
};

// The page's pushes (web_library.js): each answers at once and never waits.
extern "C" {

// Room for `size` bytes of what the page pushes next.
__attribute__((used)) char* pelmorvian_page_inbox(WebPlatform::Impl* m, int size) {
  m->inbox.resize(static_cast<std::size_t>(std::max(size, 1)));
  return m->inbox.data();
}

// A keydown of the page, its `key` value in the inbox: bit 0 of the answer, the browser's own action
// must be prevented; bit 1, the program has a key.
__attribute__((used)) int pelmorvian_page_key(WebPlatform::Impl* m, int size, int modifiers) {
  if (m->ended) return 0;
  const std::string_view key(m->inbox.data(),
                             static_cast<std::size_t>(std::clamp(size, 0, static_cast<int>(m->inbox.size()))));
  const KeyDecision d = decideKey(
      {key, (modifiers & kCtrl) != 0, (modifiers & kAlt) != 0, (modifiers & kMeta) != 0, (modifiers & kRepeat) != 0});
  if (!d.key) return d.taken ? 1 : 0;
  m->pollSlowly();
  if (!m->options.mute) pelmorvian_web_unlock_audio();
  switch (m->keys.push(*d.key)) {
    case KeyQueue::Pushed::kDropped:
      // Once for all the keys past the type-ahead, until it has room again.
      if (!std::exchange(m->dropping, true)) {
        pelmorvian_web_log_tone(100, 4, WebPlatform::Impl::clock());
        if (!m->options.mute) pelmorvian_web_sound(100, 4 / kTicksPerSecond);
      }
      return d.taken ? 1 : 0;
    case KeyQueue::Pushed::kAfterDropping:
      m->quietKeys.clear();
      break;
    case KeyQueue::Pushed::kQueued:
      break;
  }
  m->quietKeys.push_back(m->pageQuiet);
  return (d.taken ? 1 : 0) | 2;
}

// A lesson: its name, then the first `shown` of its `size` bytes, in the inbox. It is checked as
// the command line checks a key file: a good one restarts the program with it at its next turn, a
// bad one is refused with the reason and the program goes on.
__attribute__((used)) void pelmorvian_page_lesson(WebPlatform::Impl* m, int nameSize, int shown, double size) {
  const std::size_t held = m->inbox.size();
  const auto nameBytes = std::min(static_cast<std::size_t>(std::max(nameSize, 0)), held);
  const std::string name(m->inbox.data(), nameBytes);
  std::string refusal;
  if (!(size <= static_cast<double>(kKeyScriptTextLimit))) {
    refusal = keyScriptLimitMessage(name);
  } else {
    const std::string bytes(m->inbox.data() + nameBytes,
                            std::min(static_cast<std::size_t>(std::max(shown, 0)), held - nameBytes));
    Result<KeyScript> script = parseKeyScript(bytes);
    if (script && script->keys.size() > kKeyScriptLimit) {
      refusal = keyScriptLimitMessage(name);
    } else if (script) {
      m->lesson = std::move(*script);
    } else {
      refusal = name + ": " + script.error();
    }
  }
  if (!refusal.empty()) pelmorvian_web_refused(refusal.data(), static_cast<int>(refusal.size()));
}

// The replay's controls: paused, the speed (1, 4, or 0 for instant), once (Next's one key, taken
// by the program).
__attribute__((used)) void pelmorvian_page_replay(WebPlatform::Impl* m, int paused, int speed, int once) {
  m->pollSlowly();
  m->replayPaused = paused != 0;
  m->pageSpeed = speed == kFastReplay || speed == 0 ? speed : 1;
  if (once != 0) m->replayOnce = true;
}

__attribute__((used)) void pelmorvian_page_live(WebPlatform::Impl* m, int live) {
  m->pollSlowly();
  m->pageLive = live != 0;
}

// The keys pushed while `quiet` is set are the Explore panel's.
__attribute__((used)) void pelmorvian_page_quiet(WebPlatform::Impl* m, int quiet) { m->pageQuiet = quiet != 0; }

// A test's hold (web_key_queue.h): the key taken after `ordinal` others, for `polls` polls.
__attribute__((used)) void pelmorvian_page_hold(WebPlatform::Impl* m, double ordinal, double polls) {
  const auto whole = [](double x) { return x >= 0 && x < 1e18 ? static_cast<std::uint64_t>(x) : std::uint64_t{0}; };
  m->pollSlowly();
  m->keys.hold(whole(ordinal), whole(polls));
}
}

WebPlatform::WebPlatform(const RunOptions& options) : impl_(std::make_unique<Impl>(*this, options)) {
  impl_->report(false);
  pelmorvian_web_ready(impl_.get(), static_cast<double>(kKeyScriptTextLimit), static_cast<double>(kKeyScriptLimit));
}

WebPlatform::~WebPlatform() { pelmorvian_web_stop_listening(); }

void WebPlatform::attach(const Framebuffer& framebuffer) { impl_->framebuffer = &framebuffer; }

Key WebPlatform::pollSlow() {
  Impl& m = *impl_;
  m.shownForWait = false;
  const std::uint64_t skipped = polls_ - m.polledAtSlow - 1;
  m.polledAtSlow = polls_;
  m.keys.countQuietPolls(skipped);
  const bool paced = m.options.plotRate > 0 && !m.unpaced();
  // Unpaced work still lets the page paint and deliver Esc, a frame at a time.
  if (paced) {
    const double now = Impl::clock();
    PollPacer& pacer = m.replaySpeed == kFastReplay ? m.fastPacer : m.pacer;
    if (const double delay = pacer.delayBefore(now); delay > 0) {
      m.sleep(delay);
    } else if (m.turns.due(now)) {
      m.sleep(0);
    }
  } else if ((m.pollsSinceClock += static_cast<int>(skipped) + 1) >= kPollsPerClockRead) {
    m.pollsSinceClock = 0;
    if (m.turns.due(Impl::clock())) m.sleep(0);
  }
  bool mustWait = false;
  if (!m.keys.countPoll(mustWait)) {
    // Until the next clock read or a held key, polls take nothing: no key comes in meanwhile, as
    // the page runs only in a turn.
    if (!paced) {
      const auto untilClock = static_cast<std::uint64_t>(kPollsPerClockRead - m.pollsSinceClock - 1);
      quietUntil_ = polls_ + 1 + std::min(m.keys.quietPolls(), untilClock);
    }
    return {};
  }
  if (mustWait) {
    m.present();
    m.awaitKey();
  }
  return m.take();
}

Key WebPlatform::waitKey() {
  // The page paints only when the program gives it a turn: a key already there needs no picture,
  // nor one just shown for reading.
  if (impl_->keys.empty() && !std::exchange(impl_->shownForWait, false)) impl_->present();
  impl_->awaitKey();
  return impl_->take();
}

Key WebPlatform::waitKeyUntil(double deadline) {
  Impl& m = *impl_;
  m.shownForWait = false;
  // A deadline not after the start (an instant replay's) needs no clock.
  if (m.keys.empty() && deadline > 0 && Impl::clock() < deadline) {
    m.present();
    // A frame at a time: the page delivers keys and paints between the sleeps.
    while (m.keys.empty() && Impl::clock() < deadline && !m.pauseCut()) {
      m.sleep(std::min(kFrameInterval, deadline - Impl::clock()));
    }
    if (m.pauseCut()) m.replaySpeed = 0;
  } else if ((m.pollsSinceClock += kPollsPerWait) >= kPollsPerClockRead) {
    m.pollsSinceClock = 0;
    if (m.turns.due(Impl::clock())) m.sleep(0);  // a replay without pauses still lets the page paint and deliver keys
  }
  m.replayWait = false;
  if (m.keys.empty()) return {};
  return m.take();
}

void WebPlatform::playTone(int frequency, double ticks) {
  Impl& m = *impl_;
  m.shownForWait = false;
  if (m.unpaced()) return;  // a drag's answers, an instant replay: the curve moves on at once
  if (ticks == 0) {
    pelmorvian_web_log_tone(frequency, ticks, Impl::clock());
    pelmorvian_web_sound(0, 0);
    m.tones.start(Impl::clock(), 0);
    return;
  }
  if (const double wait = m.tones.waitBefore(Impl::clock()); wait > 0) {
    m.present();
    m.sleep(wait);
  }
  const double at = Impl::clock();
  const double seconds = m.tones.start(at, ticks);
  pelmorvian_web_log_tone(frequency, ticks, at);
  if (!m.options.mute) pelmorvian_web_sound(frequency, seconds);
}

double WebPlatform::now() { return Impl::clock(); }

std::uint64_t WebPlatform::pollsSincePicture() { return polls_ - impl_->polledAtPicture; }

bool WebPlatform::live() const { return impl_->live; }

bool WebPlatform::quiet() const { return impl_->quiet; }

void WebPlatform::beginRun() {
  Impl& m = *impl_;
  m.keys.clear();
  m.quietKeys.clear();
  m.quiet = false;  // a lesson's keys are not the page's: they never reach take()
  m.ended = false;
  m.replaySpeed = 1;
  m.replayPaused = false;
  m.replayOnce = false;
  m.shownForWait = false;
  m.shownSinceRead = true;  // a run's first screen is read, replay or not
  m.pollSlowly();
  m.flush();
  pelmorvian_web_sound(0, 0);
  pelmorvian_web_run(static_cast<double>(++m.runs));
  m.report(false);
}

void WebPlatform::showReplaying(bool replaying) {
  impl_->flush();
  pelmorvian_web_replaying(replaying ? 1 : 0);
}

void WebPlatform::showRecorded(const ScriptKey& key, bool fromLesson) {
  // A lesson's keys go a frame's at a time; the user's at once, as the session must survive an
  // abort with them.
  std::string& text = impl_->recorded;
  if (!fromLesson) impl_->flush();
  appendKeyScript(text, key);
  text += kRecordedSeparator;
  if (fromLesson) return;
  pelmorvian_web_recorded(text.data(), static_cast<int>(text.size()), 0);
  text.clear();
}

void WebPlatform::showCaption(std::string_view caption) {
  impl_->flush();
  pelmorvian_web_caption(caption.data(), static_cast<int>(caption.size()));
}

void WebPlatform::showProgress(const ReplayProgress& p) { impl_->progress = p; }

Key WebPlatform::holdReplay(bool stepPoint) {
  Impl& m = *impl_;
  m.shownForWait = false;
  const bool once = std::exchange(m.replayOnce, false);
  if ((stepPoint || once) && m.keys.empty()) {
    m.replayPaused = true;
    m.flush();
    pelmorvian_web_replay_paused(stepPoint ? 1 : 0);
  }
  if (m.keys.empty() && m.replayPaused) {
    m.present();
    m.flush();
    m.report(true);
    // Woken by a key, which takes over, or by the page's controls.
    while (m.keys.empty() && m.replayPaused) {
      pelmorvian_web_await_key();
      m.takeRequest();
    }
    m.turns.done(Impl::clock());
    m.pollSlowly();
    m.report(false);
  }
  return m.keys.empty() ? Key{} : m.take();
}

void WebPlatform::showGoal(std::string_view task, std::size_t number, std::size_t goals, const void* handle,
                           std::string_view curves) {
  pelmorvian_web_goal(task.data(), static_cast<int>(task.size()), static_cast<double>(number),
                      static_cast<double>(goals), handle, curves.data(), static_cast<int>(curves.size()));
}

bool WebPlatform::replayPauses(bool stepPoint) const {
  const Impl& m = *impl_;
  return m.keys.empty() && (stepPoint || m.replayOnce || m.replayPaused);
}

double WebPlatform::replayDelay(double base) {
  Impl& m = *impl_;
  m.replaySpeed = m.pageSpeed;
  m.pollSlowly();
  m.frames.setInterval(m.replaySpeed == 0 ? 0.1 : kFrameInterval);
  if (m.replaySpeed == 0) return 0;
  m.replayWait = true;
  return base / m.replaySpeed;
}

void WebPlatform::endReplay() {
  impl_->replaySpeed = 1;
  impl_->frames.setInterval(kFrameInterval);
  impl_->pollSlowly();
}

namespace {

// Texts one a line, as the page splits them.
template <typename Texts>
std::string lines(const Texts& texts) {
  std::string out;
  for (const auto& t : texts) {
    if (!out.empty()) out += '\n';
    out += t;
  }
  return out;
}

}  // namespace

void WebPlatform::say(const std::vector<std::string>& said) {
  if (said.empty()) return;
  const std::string text = lines(said);
  impl_->flush();
  pelmorvian_web_said(text.data(), static_cast<int>(text.size()));
}

void WebPlatform::showMessageArea(std::string_view lines) {
  impl_->flush();
  pelmorvian_web_message_area(lines.data(), static_cast<int>(lines.size()));
}

void WebPlatform::describe(std::string_view text) {
  impl_->flush();
  pelmorvian_web_described(text.data(), static_cast<int>(text.size()));
}

void WebPlatform::showFunctions(const PageFunctions& f) {
  std::array<float, 8> numbers{};
  for (std::size_t i = 0; i < 2; ++i) {
    const PageFunction& p = f.functions[i];
    numbers[4 * i] = p.amplitude;
    numbers[4 * i + 1] = p.period;
    numbers[4 * i + 2] = p.hShift;
    numbers[4 * i + 3] = p.vShift;
  }
  const std::string types = std::string(f.functions[0].type) + '\n' + std::string(f.functions[1].type);
  const std::string all = lines(f.types);
  const std::string curves = lines(f.curves);
  impl_->flush();
  pelmorvian_web_functions(numbers.data(), types.data(), static_cast<int>(types.size()), f.linked ? 1 : 0, all.data(),
                           static_cast<int>(all.size()), curves.data(), static_cast<int>(curves.size()),
                           f.features.data(), f.featuresKnown ? static_cast<int>(f.features.size()) : -1, f.handle);
}

void WebPlatform::end(int exitCode) {
  impl_->ended = true;
  impl_->present();
  impl_->flush();
  pelmorvian_web_ended(exitCode);
}

bool WebPlatform::showForReading(bool replaying) {
  Impl& m = *impl_;
  if (!m.framebuffer || !m.keys.empty()) return false;
  if (replaying && !m.shownSinceRead) return false;
  m.present();
  m.shownSinceRead = false;
  m.shownForWait = true;
  return true;
}

std::uint32_t WebPlatform::takeChangedRows() { return std::exchange(impl_->changedRows, 0); }

PageRestart WebPlatform::awaitRestart() {
  for (;;) {
    try {
      impl_->takeRequest();
      pelmorvian_web_await_key();
    } catch (PageRestart& restart) {
      return std::move(restart);
    }
  }
}

}  // namespace pelmorvian
