// How the program ends from anywhere in it.
#pragma once

#include <string>

namespace pelmorvian {

// Thrown to end the program: by the quit question, by a fatal error, by the window
// closing, or when a headless script has no key left. Caught only by runProgram.
struct ProgramEnd {
  int exitCode = 0;
  std::string message;  // shown on stderr when not empty
};

// Ends the program as a fatal misuse of a console service.
[[noreturn]] inline void illegalFunctionCall() { throw ProgramEnd{1, "Illegal function call"}; }

}  // namespace pelmorvian
