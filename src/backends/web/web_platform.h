// Browser backend: a canvas on a web page, its key events and Web Audio, behind the Platform seam.
#pragma once

#include <memory>

#include "console/platform.h"

namespace pelmorvian {

struct PageOptions {
  bool mute = false;
  long plotRate = 5000;  // non-waiting polls per second; 0 unpaced
};

// What the page provides: `Module.canvas`, a 640x480 canvas the screen is drawn into, inside an
// element with id "grapher" that receives the key events; optionally `Module.onGrapherEnd(code)`,
// `Module.toneLog` (an array that collects [frequency, ticks, start seconds] of every tone) and
// `Module.grapherHolds` ([[ordinal, polls], ...], the test holds of web_key_queue.h). The backend
// keeps `Module.grapherState` = {keysTaken, waiting} up to date, so a page knows when a key is awaited.
class WebPlatform final : public Platform {
 public:
  explicit WebPlatform(const PageOptions& options);  // starts listening for keys
  ~WebPlatform() override;                           // stops listening
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  void attach(const Framebuffer& framebuffer) override;
  void present() override;
  Key pollKey() override;
  // Presents, then the program sleeps until a key event comes; the page stays responsive.
  Key waitKey() override;
  Key waitKeyUntil(double deadline) override;
  void playTone(int frequency, double ticks) override;
  double now() override;

  // Shows the last picture, stops taking keys and tells the page the program has ended.
  void end(int exitCode);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelmorvian
