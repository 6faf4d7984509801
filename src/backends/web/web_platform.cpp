// Browser backend: draws into the page's canvas, takes its key events, sounds tones through Web
// Audio; the program's waits become sleeps of the page (Asyncify), so the page stays responsive.
#include "backends/web/web_platform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "backends/common/poll_pacer.h"
#include "backends/web/web_key_queue.h"
#include "backends/web/web_keys.h"

namespace pelmorvian {
namespace {

// The page's element that holds the screen and the typing field; its key events are the program's.
constexpr const char* kKeyTarget = "#grapher";
// The page is shown at most this often while the program works.
constexpr double kFrameInterval = 1.0 / 60;
// Unpaced, the clock is read once in this many polls: a read costs more than a sample's drawing,
// and this many samples, even slow ones, take far less than a frame.
constexpr int kPollsPerClockRead = 256;
// The faster of a lesson's paced speeds.
constexpr int kFastReplay = 4;

// Draws rows [top, top + rows) of the RGBA pixels into the canvas, or all of them when the canvas
// lost what it showed (a 2D context can be lost and restored blank).
EM_JS(void, pelmorvian_web_show, (const std::uint8_t* rgba, int width, int height, int top, int rows), {
  const canvas = Module.canvas;
  if (!canvas) return;
  if (!Module.grapherContext) {
    Module.grapherContext = canvas.getContext("2d", {alpha : false});
    Module.grapherBlank = true;
    canvas.addEventListener(
        "contextrestored", function() { Module.grapherBlank = true; });
  }
  if (rows <= 0 && !Module.grapherBlank) return;
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  const image = new ImageData(pixels, width, height);
  if (Module.grapherBlank) {
    Module.grapherBlank = false;
    Module.grapherContext.putImageData(image, 0, 0);
  } else {
    Module.grapherContext.putImageData(image, 0, 0, 0, top, width, rows);
  }
});

// Sleeps until the key callback wakes it.
EM_ASYNC_JS(void, pelmorvian_web_await_key, (),
            { await new Promise(function(resolve) { Module.grapherWake = resolve; }); });

// Gives the page a turn with no delay: a message comes back as soon as the page is idle, where a
// zero timeout waits 4 ms once timeouts nest.
EM_ASYNC_JS(void, pelmorvian_web_yield, (), {
  if (!Module.grapherChannel) {
    Module.grapherChannel = new MessageChannel();
    Module.grapherChannel.port1.onmessage = function() {
      const resume = Module.grapherResume;
      Module.grapherResume = null;
      if (resume) resume();
    };
  }
  await new Promise(function(resolve) {
    Module.grapherResume = resolve;
    Module.grapherChannel.port2.postMessage(0);
  });
});

EM_JS(void, pelmorvian_web_wake, (), {
  const wake = Module.grapherWake;
  Module.grapherWake = null;
  if (wake) wake();
});

EM_JS(void, pelmorvian_web_report, (double keysTaken, int waiting), {
  if (!Module.grapherState) Module.grapherState = {};
  Module.grapherState.keysTaken = keysTaken;
  Module.grapherState.waiting = !!waiting;
});

// Browsers start audio only from a key press or a click: called from the key callback.
EM_JS(void, pelmorvian_web_unlock_audio, (), {
  if (typeof AudioContext == "undefined") return;
  if (!Module.grapherAudio) {
    try {
      Module.grapherAudio = new AudioContext();
    } catch (e) {
      return;
    }
  }
  if (Module.grapherAudio.state == "suspended") Module.grapherAudio.resume();
});

// Entries: frequency, ticks and the start in seconds of the backend's clock.
EM_JS(void, pelmorvian_web_log_tone, (int frequency, double ticks, double start), {
  if (Module.toneLog) Module.toneLog.push([ frequency, ticks, start ]);
});

// Starts a square wave for `seconds`, replacing any that sounds; frequency 0 or seconds 0: silence.
// Short fades at both ends keep the edges from clicking.
EM_JS(void, pelmorvian_web_sound, (int frequency, double seconds), {
  const audio = Module.grapherAudio;
  if (!audio || audio.state != "running") return;
  const t = audio.currentTime;
  const previous = Module.grapherTone;
  Module.grapherTone = null;
  if (previous) {
    try {
      previous.gain.gain.cancelScheduledValues(t);
      previous.gain.gain.setValueAtTime(previous.gain.gain.value, t);
      previous.gain.gain.linearRampToValueAtTime(0, t + 0.003);
      previous.oscillator.stop(t + 0.003);
    } catch (e) {
    }
  }
  if (frequency <= 0 || seconds <= 0) return;
  const volume = 0.18;
  const fade = Math.min(0.003, seconds / 2);
  const oscillator = audio.createOscillator();
  oscillator.type = "square";
  oscillator.frequency.value = Math.min(frequency, audio.sampleRate / 2);
  const gain = audio.createGain();
  gain.gain.setValueAtTime(0, t);
  gain.gain.linearRampToValueAtTime(volume, t + fade);
  gain.gain.setValueAtTime(volume, t + seconds - fade);
  gain.gain.linearRampToValueAtTime(0, t + seconds);
  oscillator.connect(gain);
  gain.connect(audio.destination);
  oscillator.start(t);
  oscillator.stop(t + seconds);
  Module.grapherTone = {oscillator : oscillator, gain : gain};
});

EM_JS(int, pelmorvian_web_hold_count, (), {
  const holds = Module.grapherHolds;
  return Array.isArray(holds) ? holds.length : 0;
});

// Field 0 (the ordinal) or 1 (the polls) of test hold i.
EM_JS(double, pelmorvian_web_hold_field, (int i, int field), { return Number(Module.grapherHolds[i][field]) || 0; });

EM_JS(void, pelmorvian_web_ready, (double scriptLimit), {
  if (Module.onGrapherReady) Module.onGrapherReady(scriptLimit);
});

EM_JS(void, pelmorvian_web_run, (double runs), {
  if (!Module.grapherState) Module.grapherState = {};
  Module.grapherState.runs = runs;
  Module.grapherState.ended = false;
  if (Module.onGrapherRun) Module.onGrapherRun();
});

EM_JS(void, pelmorvian_web_replaying, (int replaying), {
  if (!Module.grapherState) Module.grapherState = {};
  Module.grapherState.replaying = !!replaying;
  if (Module.onGrapherReplaying) Module.onGrapherReplaying(!!replaying);
});

// Texts go to the page as UTF-8 of a given length, so a NUL in them is kept.
EM_JS(void, pelmorvian_web_recorded, (const char* text, int size, int fromLesson), {
  if (Module.onGrapherRecorded) Module.onGrapherRecorded(UTF8ToString(text, size), !!fromLesson);
});

EM_JS(void, pelmorvian_web_caption, (const char* text, int size), {
  if (Module.onGrapherCaption) Module.onGrapherCaption(UTF8ToString(text, size));
});

EM_JS(void, pelmorvian_web_progress, (double step, double steps, double keysDone, double keys), {
  if (Module.onGrapherProgress)
    Module.onGrapherProgress({step : step, steps : steps, keysDone : keysDone, keys : keys});
});

// The page's replay controls: 0 paused, 1 the speed (1, 4, or 0 for instant), 2 once (taken).
EM_JS(int, pelmorvian_web_replay_control, (int field), {
  const r = Module.grapherReplay;
  if (!r) return field == 1 ? 1 : 0;
  if (field == 0) return r.paused ? 1 : 0;
  if (field == 1) return r.speed == 4 || r.speed == 0 ? r.speed : 1;
  const once = r.once ? 1 : 0;
  r.once = false;
  return once;
});

// stepPoint: the lesson stops there; else after the one key of the page's Next.
EM_JS(void, pelmorvian_web_replay_pause, (int stepPoint), {
  if (!Module.grapherReplay) Module.grapherReplay = {speed : 1};
  Module.grapherReplay.paused = true;
  if (Module.onGrapherReplayPaused) Module.onGrapherReplayPaused(!!stepPoint);
});

EM_JS(void, pelmorvian_web_said, (const char* text, int size), {
  if (Module.onGrapherSaid) Module.onGrapherSaid(UTF8ToString(text, size).split("\n"));
});

EM_JS(void, pelmorvian_web_option_refused, (const char* text, int size), {
  if (Module.onGrapherOptionRefused) Module.onGrapherOptionRefused(UTF8ToString(text, size));
});

EM_JS(void, pelmorvian_web_message_area, (const char* text, int size), {
  if (Module.onGrapherMessageArea) Module.onGrapherMessageArea(UTF8ToString(text, size).split("\n"));
});

EM_JS(void, pelmorvian_web_described, (const char* text, int size), {
  if (Module.onGrapherDescribed) Module.onGrapherDescribed(UTF8ToString(text, size));
});

// The numbers are amplitude, period and the two shifts of each function; the lists are lines;
// featuresSize < 0: the features are not told.
EM_JS(void, pelmorvian_web_functions,
      (const float* numbers, const char* types, int typesSize, int linked, const char* allTypes, int allTypesSize,
       const char* curves, int curvesSize, const char* features, int featuresSize, const void* handle),
      {
        if (!Module.onGrapherFunctions) return;
        const typeNames = UTF8ToString(types, typesSize).split("\n");
        const lines = function(text) { return text ? text.split("\n") : []; };
        const functions = [];
        for (let i = 0; i < 2; i++) {
          const at = (numbers >> 2) + 4 * i;
          functions.push(typeNames[i] ? {
            type : typeNames[i],
            amplitude : HEAPF32[at],
            period : HEAPF32[at + 1],
            hShift : HEAPF32[at + 2],
            vShift : HEAPF32[at + 3]
          }
                                      : null);
        }
        Module.onGrapherFunctions({
          functions : functions,
          linked : !!linked,
          types : lines(UTF8ToString(allTypes, allTypesSize)),
          curves : lines(UTF8ToString(curves, curvesSize)),
          features : featuresSize < 0 ? null : UTF8ToString(features, featuresSize),
          handle : handle
        });
      });

EM_JS(int, pelmorvian_web_live, (), { return Module.grapherLive ? 1 : 0; });

EM_JS(void, pelmorvian_web_refused, (const char* text, int size), {
  if (Module.onGrapherLessonRefused) Module.onGrapherLessonRefused(UTF8ToString(text, size));
});

// The page's request: its kind (0 none, 1 lesson), and the sizes of its name and bytes.
EM_JS(int, pelmorvian_web_request_kind, (), { return Module.grapherRequest ? 1 : 0; });

EM_JS(double, pelmorvian_web_request_size, (int field), {
  const part = field == 0 ? Module.grapherRequest.name : Module.grapherRequest.bytes;
  return part ? part.length : 0;
});

// Copies part of the request (0 the name, 1 the bytes) into the program's memory.
EM_JS(void, pelmorvian_web_request_copy, (int field, char* to), {
  const part = field == 0 ? Module.grapherRequest.name : Module.grapherRequest.bytes;
  if (part) HEAPU8.set(part, to);
});

EM_JS(void, pelmorvian_web_request_done, (), { Module.grapherRequest = null; });

EM_JS(void, pelmorvian_web_ended, (int exitCode), {
  if (Module.grapherState) Module.grapherState.ended = true;
  if (Module.onGrapherEnd) Module.onGrapherEnd(exitCode);
});

}  // namespace

void showRefusedOption(std::string_view message) {
  pelmorvian_web_option_refused(message.data(), static_cast<int>(message.size()));
}

struct WebPlatform::Impl {
  explicit Impl(const PageOptions& o) : options(o), pacer(o.plotRate), fastPacer(o.plotRate * kFastReplay) {}

  PageOptions options;
  const Framebuffer* framebuffer = nullptr;
  // What the canvas shows: the pixels and colours last presented, and the RGBA made of them.
  using Pixels = decltype(Framebuffer::pixels);
  Pixels shown{};
  std::array<std::uint32_t, kAttributes> shownColours{};  // all zero until the first picture
  std::vector<std::uint32_t> rgba = std::vector<std::uint32_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  KeyQueue keys;
  PollPacer pacer;
  PollPacer fastPacer;  // a lesson replayed at 4x
  double lastPresent = -1;
  double lastYield = 0;
  int pollsSinceClock = 0;
  double toneEnd = 0;
  bool ended = false;
  bool live = false;    // the last key taken came from a slider's drag
  int replaySpeed = 1;  // of the lesson's key taken last: 1, 4, or 0 for instant
  bool unpaced() const { return live || replaySpeed == 0; }
  std::uint64_t runs = 0;

  static double clock() { return emscripten_get_now() / 1000; }

  void present() {
    if (!framebuffer) return;
    lastPresent = clock();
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
    if (clock() - lastPresent >= kFrameInterval) present();
    const auto ms = static_cast<unsigned>(std::max(0.0, std::ceil(seconds * 1000)));
    if (ms == 0) {
      pelmorvian_web_yield();
    } else {
      emscripten_sleep(ms);
    }
    lastYield = clock();
    takeRequest();
  }

  // A lesson the page hands over is checked as the command line checks a key file: a good one
  // restarts the program with it, a bad one is refused with the reason and the program goes on.
  static void takeRequest() {
    const int kind = pelmorvian_web_request_kind();
    if (kind == 0) return;
    std::string name(static_cast<std::size_t>(pelmorvian_web_request_size(0)), '\0');
    pelmorvian_web_request_copy(0, name.data());
    const double size = pelmorvian_web_request_size(1);
    std::string refusal;
    KeyScript script;
    if (size > static_cast<double>(kKeyScriptLimit)) {
      refusal = keyScriptLimitMessage(name);
    } else {
      std::string bytes(static_cast<std::size_t>(size), '\0');
      pelmorvian_web_request_copy(1, bytes.data());
      script = parseKeyScript(bytes);
      if (!script.error.empty()) refusal = name + ": " + script.error;
    }
    pelmorvian_web_request_done();
    if (!refusal.empty()) {
      pelmorvian_web_refused(refusal.data(), static_cast<int>(refusal.size()));
      return;
    }
    throw PageRestart{std::move(script)};
  }

  void report(bool waiting) const { pelmorvian_web_report(static_cast<double>(keys.taken()), waiting ? 1 : 0); }

  void awaitKey() {
    report(true);
    takeRequest();  // one set before the wait began finds no one to wake
    while (keys.empty()) {
      pelmorvian_web_await_key();
      takeRequest();
    }
    // The page has just had its turn: the work the key starts (a plot) owes it the next one a
    // frame from now, not at once.
    lastYield = clock();
    report(false);
  }

  Key take() {
    const Key k = keys.take();
    live = pelmorvian_web_live() != 0;
    report(false);
    return k;
  }

  static EM_BOOL onKeyDown(int /*eventType*/, const EmscriptenKeyboardEvent* e, void* user) {
    auto* self = static_cast<Impl*>(user);
    if (self->ended) return EM_FALSE;
    const KeyDecision d = decideKey({e->key, e->ctrlKey != 0, e->altKey != 0, e->metaKey != 0, e->repeat != 0});
    if (d.key) {
      if (!self->options.mute) pelmorvian_web_unlock_audio();
      self->keys.push(*d.key);
      pelmorvian_web_wake();
    }
    return d.taken ? EM_TRUE : EM_FALSE;
  }
};

WebPlatform::WebPlatform(const PageOptions& options) : impl_(std::make_unique<Impl>(options)) {
  const int holds = pelmorvian_web_hold_count();
  for (int i = 0; i < holds; ++i) {
    impl_->keys.hold(static_cast<std::uint64_t>(pelmorvian_web_hold_field(i, 0)),
                     static_cast<std::uint64_t>(pelmorvian_web_hold_field(i, 1)));
  }
  impl_->report(false);
  emscripten_set_keydown_callback(kKeyTarget, impl_.get(), EM_FALSE, &Impl::onKeyDown);
  pelmorvian_web_ready(static_cast<double>(kKeyScriptLimit));
}

WebPlatform::~WebPlatform() { emscripten_set_keydown_callback(kKeyTarget, nullptr, EM_FALSE, nullptr); }

void WebPlatform::attach(const Framebuffer& framebuffer) { impl_->framebuffer = &framebuffer; }

Key WebPlatform::pollKey() {
  Impl& m = *impl_;
  // Unpaced work still lets the page paint and deliver Esc, a frame at a time.
  if (m.options.plotRate > 0 && !m.unpaced()) {
    const double now = Impl::clock();
    PollPacer& pacer = m.replaySpeed == kFastReplay ? m.fastPacer : m.pacer;
    if (const double delay = pacer.delayBefore(now); delay > 0) {
      m.sleep(delay);
    } else if (now - m.lastYield >= kFrameInterval) {
      m.sleep(0);
    }
  } else if (++m.pollsSinceClock == kPollsPerClockRead) {
    m.pollsSinceClock = 0;
    if (Impl::clock() - m.lastYield >= kFrameInterval) m.sleep(0);
  }
  bool mustWait = false;
  if (!m.keys.countPoll(mustWait)) return {};
  if (mustWait) {
    m.present();
    m.awaitKey();
  }
  return m.take();
}

Key WebPlatform::waitKey() {
  // The page paints only when the program gives it a turn: a key already there needs no picture.
  if (impl_->keys.empty()) impl_->present();
  impl_->awaitKey();
  return impl_->take();
}

Key WebPlatform::waitKeyUntil(double deadline) {
  Impl& m = *impl_;
  if (m.keys.empty() && Impl::clock() < deadline) {
    m.present();
    // A frame at a time: the page delivers keys and paints between the sleeps.
    while (m.keys.empty() && Impl::clock() < deadline) m.sleep(std::min(kFrameInterval, deadline - Impl::clock()));
  } else if (Impl::clock() - m.lastYield >= kFrameInterval) {
    m.sleep(0);  // a replay without pauses still lets the page paint and deliver keys
  }
  if (m.keys.empty()) return {};
  return m.take();
}

void WebPlatform::playTone(int frequency, double ticks) {
  Impl& m = *impl_;
  if (m.unpaced()) return;  // a drag's answers, an instant replay: the curve moves on at once
  if (ticks == 0) {
    pelmorvian_web_log_tone(frequency, ticks, Impl::clock());
    pelmorvian_web_sound(0, 0);
    m.toneEnd = Impl::clock();
    return;
  }
  if (const double wait = m.toneEnd - Impl::clock(); wait > 0) {
    m.present();
    m.sleep(wait);
  }
  const double seconds = ticks / kTicksPerSecond;
  pelmorvian_web_log_tone(frequency, ticks, Impl::clock());
  if (!m.options.mute) pelmorvian_web_sound(frequency, seconds);
  m.toneEnd = Impl::clock() + seconds;
}

double WebPlatform::now() { return Impl::clock(); }

bool WebPlatform::live() const { return impl_->live; }

void WebPlatform::beginRun() {
  Impl& m = *impl_;
  m.keys.clear();
  m.ended = false;
  m.replaySpeed = 1;
  pelmorvian_web_sound(0, 0);
  pelmorvian_web_run(static_cast<double>(++m.runs));
  m.report(false);
}

void WebPlatform::showReplaying(bool replaying) { pelmorvian_web_replaying(replaying ? 1 : 0); }

void WebPlatform::showRecorded(std::string_view script, bool fromLesson) {
  pelmorvian_web_recorded(script.data(), static_cast<int>(script.size()), fromLesson ? 1 : 0);
}

void WebPlatform::showCaption(std::string_view caption) {
  pelmorvian_web_caption(caption.data(), static_cast<int>(caption.size()));
}

void WebPlatform::showProgress(const ReplayProgress& p) {
  pelmorvian_web_progress(static_cast<double>(p.step), static_cast<double>(p.steps), static_cast<double>(p.keysDone),
                          static_cast<double>(p.keys));
}

Key WebPlatform::holdReplay(bool stepPoint) {
  Impl& m = *impl_;
  const bool once = pelmorvian_web_replay_control(2) != 0;
  if ((stepPoint || once) && m.keys.empty()) pelmorvian_web_replay_pause(stepPoint ? 1 : 0);
  if (m.keys.empty() && pelmorvian_web_replay_control(0) != 0) {
    m.present();
    m.report(true);
    // Woken by a key, which takes over, or by the page's controls.
    while (m.keys.empty() && pelmorvian_web_replay_control(0) != 0) {
      pelmorvian_web_await_key();
      Impl::takeRequest();
    }
    m.lastYield = Impl::clock();
    m.report(false);
  }
  return m.keys.empty() ? Key{} : m.take();
}

double WebPlatform::replayDelay(double base) {
  Impl& m = *impl_;
  m.replaySpeed = pelmorvian_web_replay_control(1);
  if (m.replaySpeed == 0) return 0;
  return base / m.replaySpeed;
}

void WebPlatform::endReplay() { impl_->replaySpeed = 1; }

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
  pelmorvian_web_said(text.data(), static_cast<int>(text.size()));
}

void WebPlatform::showMessageArea(std::string_view lines) {
  pelmorvian_web_message_area(lines.data(), static_cast<int>(lines.size()));
}

void WebPlatform::describe(std::string_view text) {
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
  pelmorvian_web_functions(numbers.data(), types.data(), static_cast<int>(types.size()), f.linked ? 1 : 0, all.data(),
                           static_cast<int>(all.size()), curves.data(), static_cast<int>(curves.size()),
                           f.features.data(), f.featuresKnown ? static_cast<int>(f.features.size()) : -1, f.handle);
}

void WebPlatform::end(int exitCode) {
  impl_->ended = true;
  impl_->present();
  pelmorvian_web_ended(exitCode);
}

PageRestart WebPlatform::awaitRestart() {
  for (;;) {
    try {
      Impl::takeRequest();
      pelmorvian_web_await_key();
    } catch (PageRestart& restart) {
      return std::move(restart);
    }
  }
}

}  // namespace pelmorvian
