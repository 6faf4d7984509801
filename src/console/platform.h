// The seam between the program and whatever shows it: a window, a web page or a headless script.
#pragma once

#include <string>

#include "console/framebuffer.h"
#include "console/keys.h"

namespace pelmorvian {

// Each call is made by the console services on the program's one thread.
class Platform {
 public:
  virtual ~Platform() = default;

  // Called once by the Console: the framebuffer shown whenever the backend presents.
  virtual void attach(const Framebuffer& framebuffer) = 0;
  // Shows the framebuffer now.
  virtual void present() = 0;
  // Returns the next key without waiting, or Key{} when none is there.
  virtual Key pollKey() = 0;
  // Presents, then sleeps until a key arrives and returns it; may end the program instead.
  virtual Key waitKey() = 0;
  // The same, but gives up at deadline (now()'s seconds) and returns Key{}; for a replay's pauses.
  virtual Key waitKeyUntil(double deadline) = 0;
  // Waits for the previous tone to end, then starts this one and returns while it plays.
  // A duration of 0 stops the tone. Frequency 0 is a rest.
  virtual void playTone(int frequency, double ticks) = 0;
  // Returns seconds since the backend started.
  virtual double now() = 0;
};

// Thrown to end the program: by the quit question, by a fatal error, by the window
// closing, or when a headless script has no key left. Caught only by runProgram.
struct ProgramEnd {
  int exitCode = 0;
  std::string message;  // shown on stderr when not empty
};

// Clock ticks per second of the tone durations.
inline constexpr double kTicksPerSecond = 18.2065;

// Ends the program as a fatal misuse of a console service.
[[noreturn]] inline void illegalFunctionCall() { throw ProgramEnd{1, "Illegal function call"}; }

}  // namespace pelmorvian
