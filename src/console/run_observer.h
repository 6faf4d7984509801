// What a run tells whoever watches it (a lesson's check): the questions put and answered, the
// answers refused, the keys that did nothing, the commands and the errors shown.
#pragma once

#include <string_view>

#include "console/keys.h"

namespace pelmorvian {

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // A question put with its prompt as shown (code page 437, without the "? "), again on each ask.
  virtual void asked(std::string_view prompt) = 0;
  // The line typed in answer to the last question, once Enter ends it.
  virtual void answered(std::string_view line) = 0;
  // The last answer is not taken and the question is asked again: `redo` when the line could not
  // be read as the values asked for ("Redo from start"), else the question's own test refused it.
  virtual void refused(bool redo) = 0;
  // A key read that does nothing where it came.
  virtual void ignored(Key key) = 0;
  // An error the program shows in the message area (code page 437), waiting for Esc.
  virtual void error(std::string_view message) = 0;
  // A command key at the command bar, then the end of its command: `changed` when it left the
  // functions or the options other than it found them.
  virtual void commandBegins(Key key) = 0;
  virtual void commandEnds(bool changed) = 0;
};

}  // namespace pelmorvian
