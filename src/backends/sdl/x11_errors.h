// Xlib's fatal reports replaced by the program's own one-line message.
#pragma once

#include <functional>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace pelmorvian {

// An X protocol error (the window destroyed from outside) ends the program with one line on
// stderr and exit code 1, instead of Xlib's multi-line report: the handler only queues an event,
// which xErrorEnd() turns into the end, so that the program ends through its own code (a
// recording is written). Installed before SDL's video subsystem starts: SDL keeps the handler it
// finds, hands it every error it does not handle itself and puts it back before it closes the
// display, so this one holds to the very end.
void installX11ErrorHandler();

// The message of the error that event queued, or "" for any other event.
std::string xErrorEnd(const SDL_Event& event);

// For SDL's X11 video driver: a lost display connection (the X server gone) cannot be survived;
// it ends the process with one line and exit code 1. Needs SDL's video subsystem; does nothing
// under another driver.
void installX11IOErrorHandler();

// Before that end, on the window's connection, lastWords runs (it must outlive the window).
void keepLastWords(SDL_Window* window, const std::function<void()>* lastWords);

}  // namespace pelmorvian
