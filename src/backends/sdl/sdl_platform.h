// Window backend: an SDL2 window, its keyboard and audio, behind the Platform seam.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "backends/sdl/window_module.h"
#include "console/platform.h"
#include "console/result.h"

namespace pelmorvian {

class SdlPlatform final : public WindowPlatform {
 public:
  // Fails with the reason when no window can be opened.
  static Result<std::unique_ptr<SdlPlatform>> create(const WindowOptions& options);
  ~SdlPlatform() override;  // closes the window, which gives the display back

  void attach(const Framebuffer& framebuffer) override;
  Key pollKey() override;
  Key waitKey() override;
  Key waitKeyUntil(double deadline) override;
  void playTone(int frequency, double ticks) override;
  double now() override;
  void showCaption(std::string_view caption) override;
  void setUnpaced(bool unpaced) override;
  std::uint64_t pollsSincePicture() override;

  struct Impl;

 private:
  explicit SdlPlatform(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelmorvian
