// What the user chooses of how a backend runs the program: the command line's window options and
// the page address's options fill the same fields.
#pragma once

namespace pelmorvian {

struct RunOptions {
  long scale = 0;  // 0: the largest whole factor that fits the desktop (1 to 16)
  bool mute = false;
  long plotRate = 5000;    // non-waiting polls per second; 0 unpaced
  long replayDelay = 150;  // milliseconds between the keys of a replayed script
};

}  // namespace pelmorvian
