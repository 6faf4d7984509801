// The seam between the program and whatever shows it: a window, a web page or a headless script.
#pragma once

#include <cstdint>

#include "console/framebuffer.h"
#include "console/keys.h"

namespace pelmorvian {

// Each call is made on the program's one thread. A backend shows the framebuffer whenever it waits
// and, while the program polls, often enough to be seen; nothing outside it asks for that.
class Platform {
 public:
  virtual ~Platform() = default;

  // Called once by the Console: the framebuffer the backend shows.
  virtual void attach(const Framebuffer& framebuffer) = 0;
  // Called by Keyboard::poll (the plot's loop): the next key without waiting, or Key{} when none
  // is there.
  virtual Key pollKey() = 0;
  // Called by Keyboard's waits: shows the framebuffer, then sleeps until a key arrives and returns
  // it; may end the program instead.
  virtual Key waitKey() = 0;
  // Called by the replay decorator for its pauses: the same, but gives up at deadline (now()'s
  // seconds) and returns Key{}.
  virtual Key waitKeyUntil(double deadline) = 0;
  // Called by the Speaker: waits for the previous tone to end, then starts this one and returns
  // while it plays. A duration of 0 stops the tone. Frequency 0 is a rest. Ticks are
  // kTicksPerSecond to a second.
  virtual void playTone(int frequency, double ticks) = 0;
  // Called by the replay decorator: seconds since the backend started.
  virtual double now() = 0;
  // Called by the recording decorator as the session ends: the polls made since the framebuffer
  // was last shown, so that a session ended in the middle of a plot ends where whoever watched it
  // saw it end. Decorators pass it on; a backend that shows nothing has none.
  virtual std::uint64_t pollsSincePicture() { return 0; }
  // Whether a poll may show the framebuffer. A backend that never does lets a plot keep a
  // column's drawing back until the column is done; one ended inside a poll finds the drawing
  // complete up to that poll all the same.
  virtual bool showsWhilePolling() { return true; }
};

// Clock ticks per second of the tone durations.
inline constexpr double kTicksPerSecond = 18.2065;

}  // namespace pelmorvian
