// Output files written whole or not at all, so a failed or killed write never costs the old file.
#pragma once

#include <string>
#include <string_view>

namespace pelmorvian {

// Writes content to path and returns "" or "PATH: reason". A regular file, or a new one, is
// written to a temporary file in the same folder, flushed to disk and renamed over the target;
// on any failure the temporary file is removed and an existing target keeps its old content.
// A symbolic link is followed and stays a link. Devices and pipes (/dev/stdout) are written
// directly, as they cannot be replaced.
std::string writeFileAtomically(const std::string& path, std::string_view content);

}  // namespace pelmorvian
