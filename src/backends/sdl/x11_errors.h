// Xlib's fatal reports replaced by the program's own one-line message.
#pragma once

namespace pelmorvian {

// For SDL's X11 video driver: an X protocol error or a lost display connection (the window
// destroyed from outside, the X server gone) ends the program at once with one line on stderr
// and exit code 1, instead of Xlib's multi-line report. Needs SDL's video subsystem; does
// nothing under another driver.
void installX11ErrorHandlers();

}  // namespace pelmorvian
