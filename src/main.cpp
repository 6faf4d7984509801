// pelmorvian-grapher: the command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/options.h"
#include "app/process_start.h"
#include "app/run_files.h"
#include "app/window_run.h"

namespace {

// --help and --version: an answer that cannot be written is a failure.
int answer(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    const int error = errno;
    pelmorvian::report(std::string("cannot write to standard output: ") + std::strerror(error));
    return 1;
  }
  return 0;
}

int run(int argc, char** argv) {
  using namespace pelmorvian;
  const Result<Options> parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed) {
    report(parsed.error());
    return 2;
  }
  const Options& options = *parsed;
  if (options.help) return answer(usageText());
  if (options.version) return answer(versionText());
  return options.headless ? runHeadless(options) : runWindow(options);
}

}  // namespace

int main(int argc, char** argv) {
  pelmorvian::prepareProcess();
  // Anything thrown past the program's own end is fatal, but it ends with a message, not an abort.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    pelmorvian::report("out of memory");
  } catch (const std::exception& e) {
    pelmorvian::report(e.what());
  }
  return 1;
}
