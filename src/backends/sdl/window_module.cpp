// The window module's entry point, the one symbol it exports.
#include "backends/sdl/window_module.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "backends/sdl/sdl_platform.h"
#include "backends/sdl/sdl_window.h"

namespace {

void setError(char* error, std::size_t size, const std::string& text) {
  if (size > 0) std::snprintf(error, size, "%s", text.c_str());
}

}  // namespace

extern "C" __attribute__((visibility("default"))) pelmorvian::WindowPlatform* pelmorvian_open_window(
    int interfaceVersion, const pelmorvian::WindowOptions* options, char* error, std::size_t errorSize) {
  using namespace pelmorvian;
  // The program's own type of the entry point, checked here where both are known.
  [[maybe_unused]] const OpenWindowFunction self = pelmorvian_open_window;
  if (interfaceVersion != kWindowModuleInterface || !options) {
    setError(error, errorSize, "the window module belongs to another build of the program");
    return nullptr;
  }
  // Nothing may be thrown back into the loader.
  try {
    nameApplicationForSdl();
    Result<std::unique_ptr<SdlPlatform>> platform = SdlPlatform::create(*options);
    if (!platform) {
      setError(error, errorSize, platform.error());
      return nullptr;
    }
    return platform->release();
  } catch (const std::bad_alloc&) {
    setError(error, errorSize, "out of memory");
  } catch (const std::exception& e) {
    setError(error, errorSize, e.what());
  }
  return nullptr;
}
