// The command line's files: key scripts read within a limit, and paths that must not clash.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "backends/common/key_script.h"
#include "console/result.h"
#include "console/terminal_text.h"

namespace pelmorvian {

// Fails when a file written (an output, the recording) names the same file as another one or as
// a key file.
Outcome pathClash(const Options& options);

// All the scripts in order as one, or nothing after reporting why they cannot run.
std::optional<KeyScript> readScripts(const Options& options);

// One key file by itself, within the scripts' limit and without a byte-order mark; or why not,
// in words that follow the file's name.
Result<std::string> readKeyFile(const std::string& path);

}  // namespace pelmorvian
