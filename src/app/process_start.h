// What the process needs before anything else runs.
#pragma once

namespace pelmorvian {

// Standard descriptors closed at start are held by /dev/null, read-only: no file, library or X
// connection opened later takes their number, and a write to one still fails as it would have
// (Bad file descriptor). A reader gone (SIGPIPE) or a file-size limit (SIGXFSZ) fails the write
// with its own message instead of ending the program.
void prepareProcess();

}  // namespace pelmorvian
