// SDL2 window backend: the window, its events and tones, serviced from inside the program's calls.
#include "backends/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <string>
#include <utility>

#include "backends/common/pacing.h"
#include "backends/common/poll_pacer.h"
#include "backends/sdl/screenshot_file.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_input.h"
#include "backends/sdl/sdl_window.h"
#include "backends/sdl/x11_errors.h"
#include "console/program_end.h"
#include "console/terminal_text.h"

namespace pelmorvian {
namespace {

// Events are pumped at most this often while the program works.
constexpr double kPumpInterval = 0.001;

// Hands a hang-up to SDL's SIGTERM handler, which turns it into a quit event: no other way of
// posting one is safe inside a signal handler.
void onHangup(int) {
  const int saved = errno;
  std::raise(SIGTERM);
  errno = saved;
}

}  // namespace

struct SdlPlatform::Impl {
  explicit Impl(const WindowOptions& o) : options(o), pacer(o.run.plotRate) {}

  ~Impl() {
    if (hangupCaught) sigaction(SIGHUP, &previousHangup, nullptr);
    tones.close();
    window.reset();
    SDL_Quit();
  }

  WindowOptions options;
  std::unique_ptr<SdlWindow> window;
  const Framebuffer* framebuffer = nullptr;
  std::deque<Key> keys;

  Uint64 counterStart = SDL_GetPerformanceCounter();
  double counterFrequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Throttle frames{kFrameInterval};
  std::uint64_t pollsSincePicture = 0;
  Throttle pumps{kPumpInterval};
  PollPacer pacer;

  SdlTonePlayer tones;
  bool audioPending = false;  // opened after the first picture, which it would otherwise delay
  bool audioOpen = false;
  ToneTimeline silentTones;  // without a sound device
  bool unpaced = false;

  // SDL's reason may quote the environment (SDL_AUDIODRIVER): report escapes it.
  static void noSound(const std::string& why) { report("no sound (" + why + "); tones stay silent"); }

  void openAudio() {
    if (!audioPending) return;
    audioPending = false;
    // ALSA's own lines (eight without a sound card) would bury noSound's one.
    const char* debug = std::getenv("PELMORVIAN_DEBUG_AUDIO");
    const bool quiet = debug == nullptr || std::string(debug).empty() || std::string(debug) == "0";
    if (quiet) silenceAlsaMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      noSound(SDL_GetError());
      return;
    }
    if (quiet) silenceAlsaMessages();
    if (const Outcome opened = tones.open(); !opened) {
      noSound(opened.error());
    } else {
      audioOpen = true;
    }
  }

  // A hang-up (its terminal closed) ends the program as SIGTERM does. One ignored on purpose
  // (nohup) stays ignored.
  void catchHangup() {
    struct sigaction action {};
    action.sa_handler = onHangup;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGHUP, nullptr, &previousHangup) != 0 || previousHangup.sa_handler != SIG_DFL) return;
    hangupCaught = sigaction(SIGHUP, &action, nullptr) == 0;
  }

  struct sigaction previousHangup {};
  bool hangupCaught = false;

  double now() const { return static_cast<double>(SDL_GetPerformanceCounter() - counterStart) / counterFrequency; }

  void present() {
    if (!framebuffer) return;
    frames.done(now());
    pollsSincePicture = 0;
    window->present(*framebuffer);
  }

  void handle(const SDL_Event& e) {
    if (std::string lost = xErrorEnd(e); !lost.empty()) throw ProgramEnd{1, std::move(lost)};
    switch (translateEvent(e, keys)) {
      case WindowAction::kQuit:
        throw ProgramEnd{0, {}};
      case WindowAction::kRepaint:
        window->invalidate();
        present();
        break;
      case WindowAction::kResized:
        window->keepMinimumSize();
        window->invalidate();
        present();
        break;
      case WindowAction::kToggleFullscreen:
        window->toggleFullscreen();
        present();
        break;
      case WindowAction::kScreenshot:
        if (framebuffer) window->showInTitle(saveScreenshotFile(*framebuffer), kSavedNoteSeconds, now());
        break;
      case WindowAction::kListen:
        listen();
        break;
      case WindowAction::kNone:
        break;
    }
  }

  // Ctrl+L: the audio trace of the curves shown, or its end if it plays.
  void listen() {
    openAudio();
    if (audioOpen && tones.soundPlaying()) {
      tones.stopSound();
      window->showInTitle("Listening stopped", kSavedNoteSeconds, now());
      return;
    }
    std::vector<std::int16_t> trace = options.audioTrace ? options.audioTrace() : std::vector<std::int16_t>{};
    if (trace.empty() || options.audioTraceRate <= 0) {
      window->showInTitle("No curve to listen to", kSavedNoteSeconds, now());
      return;
    }
    const double seconds = static_cast<double>(trace.size()) / options.audioTraceRate;
    if (audioOpen) tones.playSound(std::move(trace), options.audioTraceRate);
    window->showInTitle(options.run.mute || !audioOpen ? "Listening (no sound)" : "Listening (Ctrl+L stops)", seconds,
                        now());
  }

  void pump() {
    pumps.done(now());
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
  }

  // Keeps the window alive while the program works or a tone ends.
  void service() {
    const double t = now();
    if (pumps.due(t)) pump();
    if (frames.due(t)) present();
    window->service(t);
  }

  // Sleeps until an event comes, or until deadline or the window's own next timed work (its
  // title's note running out), whichever is first; handles the event. False when the deadline passed.
  bool waitForEvent(double deadline) {
    for (;;) {
      const double t = now();
      window->service(t);
      if (t >= deadline) return false;
      const double until = std::min(deadline, window->nextService());
      SDL_Event e;
      const bool got = until == std::numeric_limits<double>::infinity()
                           ? SDL_WaitEvent(&e) != 0
                           : SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil((until - t) * 1000))) != 0;
      if (got) {
        handle(e);
        return true;
      }
    }
  }

  void pace() {
    if (unpaced) return;
    const double delay = pacer.delayBefore(now());
    if (delay > 0) SDL_Delay(static_cast<Uint32>(delay * 1000));
  }

  Key takeKey() {
    const Key k = keys.front();
    keys.pop_front();
    return k;
  }

  bool toneBusy() { return audioOpen ? tones.busy() : silentTones.busy(now()); }
};

SdlPlatform::SdlPlatform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlPlatform::~SdlPlatform() = default;

Result<std::unique_ptr<SdlPlatform>> SdlPlatform::create(const WindowOptions& options) {
  // The display libraries print some of these unescaped in their own lines (libwayland a socket
  // path too long): one that holds what a terminal would act on is refused before they see it.
  for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && !isPrintable(value)) {
      return Failure{std::string("no display available (") + name + " holds control characters: " + value + ")"};
    }
  }
  // The window's surface as the X server's own image, not as a texture of an OpenGL renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL would otherwise fall back to its offscreen driver, a window nobody sees or types into.
  const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driverChosen) {
    const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    const bool x11 = std::getenv("DISPLAY") != nullptr;
    if (!wayland && !x11) {
      return Failure{"no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
    }
    if (!wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  installX11ErrorHandler();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    Failure failed{std::string("no display available (") + SDL_GetError() + ")"};
    SDL_Quit();
    return failed;
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
    SDL_Quit();
    return Failure{"no display available (only SDL's " + driver + " driver)"};
  }
  installX11IOErrorHandler();
  // From here on the Impl owns SDL and shuts it down.
  auto impl = std::make_unique<Impl>(options);
  impl->catchHangup();
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
    impl->frames.setInterval(1.0 / mode.refresh_rate);
  }
  Result<std::unique_ptr<SdlWindow>> window = SdlWindow::open(static_cast<int>(options.run.scale));
  if (!window) return Failure{window.error()};
  impl->window = std::move(*window);
  keepLastWords(impl->window->handle(), &impl->options.lastWords);
  SDL_StartTextInput();
  impl->audioPending = !options.run.mute;
  return std::unique_ptr<SdlPlatform>(new SdlPlatform(std::move(impl)));
}

void SdlPlatform::attach(const Framebuffer& framebuffer) { impl_->framebuffer = &framebuffer; }

Key SdlPlatform::pollKey() {
  // What is drawn is shown before the pause and the events (a close, a signal) are read after it:
  // a session that ends at this poll ends on the picture the user saw, as its replay does.
  Impl& m = *impl_;
  ++m.pollsSincePicture;
  if (m.frames.due(m.now())) m.present();
  m.pace();
  const double t = m.now();
  if (m.pumps.due(t)) m.pump();
  m.window->service(t);
  if (impl_->keys.empty()) return {};
  return impl_->takeKey();
}

Key SdlPlatform::waitKey() {
  impl_->pump();
  impl_->present();
  impl_->openAudio();
  while (impl_->keys.empty()) impl_->waitForEvent(std::numeric_limits<double>::infinity());
  return impl_->takeKey();
}

Key SdlPlatform::waitKeyUntil(double deadline) {
  impl_->pump();
  impl_->present();
  impl_->openAudio();
  while (impl_->keys.empty()) {
    if (!impl_->waitForEvent(deadline)) return {};
  }
  return impl_->takeKey();
}

void SdlPlatform::playTone(int frequency, double ticks) {
  if (impl_->unpaced) return;
  impl_->openAudio();
  if (ticks == 0) {
    if (impl_->audioOpen) impl_->tones.stop();
    impl_->silentTones.start(impl_->now(), 0);
    return;
  }
  while (impl_->toneBusy()) {
    SDL_Delay(1);
    impl_->service();
  }
  if (impl_->audioOpen) {
    impl_->tones.start(frequency, ticks / kTicksPerSecond);
  } else {
    impl_->silentTones.start(impl_->now(), ticks);
  }
}

double SdlPlatform::now() { return impl_->now(); }

void SdlPlatform::showCaption(std::string_view caption) { impl_->window->setCaption(std::string(caption)); }

void SdlPlatform::setUnpaced(bool unpaced) { impl_->unpaced = unpaced; }

std::uint64_t SdlPlatform::pollsSincePicture() { return impl_->pollsSincePicture; }

}  // namespace pelmorvian
