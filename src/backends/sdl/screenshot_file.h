// F12 in the window: the shown screen saved under a new time-stamped name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/framebuffer.h"
#include "console/result.h"

namespace pelmorvian {

// How long the window's title says where the picture went.
inline constexpr double kSavedNoteSeconds = 3;

// Saves as pelmorvian-YYYYMMDD-HHMMSS[-N].png in the current folder or, when that cannot be
// written, in the pictures folder (picturesFolder), and prints where on stdout: the name alone
// in the current folder, else the whole path. Returns the note for the title, "saved" and that
// same name; or "" with the reason on stderr when nothing could be saved.
std::string saveScreenshotFile(const Framebuffer& framebuffer);

// The user's pictures folder, created when missing: what `xdg-user-dir PICTURES` says where that
// command exists, else XDG_PICTURES_DIR in the user-dirs.dirs file it reads, else ~/Pictures.
// Fails with no reason without a home folder, with the reason when the folder cannot be made.
Result<std::string> picturesFolder();

// XDG_PICTURES_DIR in the text of a user-dirs.dirs file: "$HOME/..." or a whole path, quoted,
// the last one set counting; nothing when it is not set or is neither.
std::optional<std::string> picturesInUserDirs(std::string_view text, const std::string& home);

// What a command writes on stdout, up to limit bytes, run without a shell, with nothing on stdin
// and its stderr discarded; nothing when it cannot be started, fails, writes more, or runs longer
// than timeoutSeconds.
std::optional<std::string> commandOutput(const std::vector<std::string>& command, double timeoutSeconds,
                                         std::size_t limit = 4096);

}  // namespace pelmorvian
