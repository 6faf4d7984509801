// The window module found relative to the running executable and loaded with dlopen.
#include "app/window_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pelmorvian {
namespace {

// The folder of the running executable, symbolic links resolved; "" when unknown.
std::string executableFolder() {
  std::vector<char> path(4096);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  std::string exe(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string{} : exe.substr(0, slash == 0 ? 1 : slash);
}

bool isFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

Result<std::unique_ptr<WindowPlatform>> openWindowModule(const WindowOptions& options, const std::string& moduleDir) {
  const std::string folder = executableFolder();
  if (folder.empty()) {
    return Failure{std::string("cannot find the window module: /proc/self/exe: ") + std::strerror(errno)};
  }
  const std::array<std::string, 2> candidates = {folder + "/" + kWindowModuleFile,
                                                 folder + "/" + moduleDir + "/" + kWindowModuleFile};
  const std::string* found = nullptr;
  for (const std::string& path : candidates) {
    if (isFile(path)) {
      found = &path;
      break;
    }
  }
  if (!found) {
    return Failure{std::string("no window: the window module ") + kWindowModuleFile + " is in neither " + folder +
                   " nor " + folder + "/" + moduleDir + "; --headless works without it"};
  }
  // Never closed: SDL's threads and handlers stay with the process until it ends. Bound lazily:
  // resolving every symbol of SDL's many libraries up front would delay the first picture.
  void* module = ::dlopen(found->c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!module) {
    const char* why = ::dlerror();
    return Failure{"cannot load the window module: " + std::string(why ? why : *found)};
  }
  void* entry = ::dlsym(module, kWindowModuleEntry);
  if (!entry) {
    return Failure{"cannot load the window module: " + *found + " has no " + kWindowModuleEntry};
  }
  const auto open = reinterpret_cast<OpenWindowFunction>(entry);
  std::array<char, 512> reason{};
  std::unique_ptr<WindowPlatform> platform(open(kWindowModuleInterface, &options, reason.data(), reason.size()));
  if (!platform) return Failure{reason.data()};
  return platform;
}

}  // namespace pelmorvian
