// For the shell tests, the durability oracle of tests/support/sync_log.h:
//   sync_order preload LIBRARY      prints the LD_PRELOAD list that loads LIBRARY into the program
//   sync_order replaced LOG FILE    exits 0 when FILE was made durable as LOG shows, else says why
#include <cstdio>
#include <string>

#include "support/sync_log.h"

int main(int argc, char** argv) {
  using namespace pelmorvian::testing;
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "preload" && argc == 3) {
    std::printf("%s\n", preloadList(argv[2]).c_str());
    return 0;
  }
  if (what == "replaced" && argc == 4) {
    const std::string wrong = replacedDurably(readSyncLog(argv[2]), argv[3]);
    if (wrong.empty()) return 0;
    std::fprintf(stderr, "%s\n", wrong.c_str());
    return 1;
  }
  std::fprintf(stderr, "usage: sync_order preload LIBRARY | sync_order replaced LOG FILE\n");
  return 2;
}
