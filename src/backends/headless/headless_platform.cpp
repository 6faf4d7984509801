// Headless backend: keys from a script, virtual time, a log of tones.
#include "backends/headless/headless_platform.h"
#include "console/program_end.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace pelmorvian {

HeadlessPlatform::HeadlessPlatform(std::vector<ScriptKey> keys, std::vector<ScriptMark> marks, CaptionSink captions)
    : keys_(keys.begin(), keys.end()), marks_(std::move(marks)), captions_(std::move(captions)) {}

// The marks before key `key`, the one about to be taken (or the end).
void HeadlessPlatform::reach(std::size_t key) {
  for (; nextMark_ < marks_.size() && marks_[nextMark_].before <= key; ++nextMark_) {
    const ScriptMark& m = marks_[nextMark_];
    if (m.kind == ScriptMark::Kind::kCaption && captions_) captions_(m.caption);
  }
}

Key HeadlessPlatform::take() {
  reach(taken_++);
  const ScriptKey k = keys_.front();
  keys_.pop_front();
  pollsSinceKey_ = 0;
  if (k.ends()) throw ProgramEnd{0, {}};
  return k.key;
}

Key HeadlessPlatform::pollKey() {
  ++pollsSinceKey_;
  // A key whose after is 0 never comes from a poll and holds back those behind it; with after 3,
  // two polls return Key{} and the third takes it.
  if (!keys_.empty() && keys_.front().after > 0 && pollsSinceKey_ >= keys_.front().after) return take();
  return {};
}

Key HeadlessPlatform::waitKey() {
  if (keys_.empty()) {
    reach(taken_);
    throw ProgramEnd{0, {}};
  }
  return take();
}

Key HeadlessPlatform::waitKeyUntil(double deadline) {
  if (!keys_.empty()) return take();
  // The max keeps time from running backwards when the deadline has already passed.
  clock_ = std::max(clock_, deadline);
  return {};
}

void HeadlessPlatform::playTone(int frequency, double ticks) {
  // A stop ends the tone at once, as a sound device does.
  if (ticks != 0) clock_ += toneTimeline_.waitBefore(clock_);
  toneTimeline_.start(clock_, ticks);
  tones_.push_back({frequency, ticks});
}

// The page's library has no to_chars for reals; the page, which checks lessons on this platform,
// writes no tones log.
#if defined(__cpp_lib_to_chars)
std::string formatTones(const std::vector<Tone>& tones) {
  std::string out;
  for (const Tone& t : tones) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, t.frequency);
    *r.ptr++ = ' ';
    r = std::to_chars(r.ptr, buf + sizeof buf, t.ticks, std::chars_format::fixed);
    out.append(buf, r.ptr);
    out += '\n';
  }
  return out;
}

#endif

}  // namespace pelmorvian
