// Xlib's fatal reports replaced by the program's own one-line message.
#pragma once

namespace pelmorvian {

// An X protocol error (the window destroyed from outside) ends the program at once with one line
// on stderr and exit code 1, instead of Xlib's multi-line report. Installed before SDL's video
// subsystem starts: SDL keeps the handler it finds, hands it every error it does not handle
// itself and puts it back before it closes the display, so this one holds to the very end.
void installX11ErrorHandler();

// For SDL's X11 video driver: a lost display connection (the X server gone) ends the program the
// same way. Needs SDL's video subsystem; does nothing under another driver.
void installX11IOErrorHandler();

}  // namespace pelmorvian
