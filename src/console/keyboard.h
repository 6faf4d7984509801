// Keyboard: the next key without waiting, or the next key once one comes.
#pragma once

#include "console/keys.h"
#include "console/platform.h"
#include "console/run_observer.h"

namespace pelmorvian {

class Keyboard {
 public:
  explicit Keyboard(Platform& platform) : platform_(platform) {}
  // Never waits.
  Key poll() { return platform_.pollKey(); }
  // Whether a poll may show the screen (Platform::showsWhilePolling).
  bool showsWhilePolling() { return platform_.showsWhilePolling(); }
  // Where the program would poll again and again: presents and sleeps until a key comes.
  Key wait() { return platform_.waitKey(); }
  // Waits until Esc comes; every other key is read and dropped.
  void waitForEsc() {
    for (Key k = wait(); !k.isChar(kEscChar); k = wait()) ignore(k);
  }
  // Waits for an extended key; ordinary keys are dropped.
  Key waitForExtended() {
    for (;;) {
      const Key k = wait();
      if (k.isExtended()) return k;
      ignore(k);
    }
  }
  // Waits for Enter or an extended key; other ordinary keys are dropped.
  Key waitForEnterOrExtended() {
    for (;;) {
      const Key k = wait();
      if (k.isChar(kEnterChar) || k.isExtended()) return k;
      ignore(k);
    }
  }

  // Whoever watches the run, or none; it hears of every key dropped, and the routines that read
  // keys and lines tell it the rest.
  void watch(RunObserver* observer) { observer_ = observer; }
  RunObserver* observer() const { return observer_; }
  // A key read that does nothing where it came.
  void ignore(Key k) {
    if (observer_) observer_->ignored(k);
  }

 private:
  Platform& platform_;
  RunObserver* observer_ = nullptr;
};

}  // namespace pelmorvian
