// Keys typed on the page, in order, and the holds a test puts on some of them.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include "console/keys.h"

namespace pelmorvian {

// A held key is taken by a non-waiting poll only once that poll is the N-th since the key before it
// was taken, as {after N} does in a headless script; a wait takes it at once.
class KeyQueue {
 public:
  // What a keyboard's type-ahead holds (a PC's held 15 keys): a key typed past it is dropped.
  static constexpr std::size_t kTypeAhead = 16;

  enum class Pushed { kQueued, kAfterDropping, kDropped };
  // Esc goes before the keys typed ahead of it, which it drops: it stops a plot at the plot's next
  // poll, whatever was typed before it.
  Pushed push(Key k) {
    if (k.isChar(kEscChar)) {
      const bool dropping = !keys_.empty();
      keys_.clear();
      keys_.push_back(k);
      return dropping ? Pushed::kAfterDropping : Pushed::kQueued;
    }
    if (keys_.size() >= kTypeAhead) return Pushed::kDropped;
    keys_.push_back(k);
    return Pushed::kQueued;
  }
  bool full() const { return keys_.size() >= kTypeAhead; }
  // Drops the keys not taken yet; the holds stay.
  void clear() { keys_.clear(); }
  // Holds the key taken after `ordinal` others for `polls` non-waiting polls.
  void hold(std::uint64_t ordinal, std::uint64_t polls) {
    if (polls > 0) holds_[ordinal] = polls;
  }

  bool empty() const { return keys_.empty(); }
  std::uint64_t taken() const { return taken_; }

  // Counts a non-waiting poll. True when the next key may be taken by it; with a hold reached
  // and no key there yet, the caller waits for one.
  bool countPoll(bool& mustWait) {
    ++pollsSinceTake_;
    const auto held = holds_.find(taken_);
    if (held == holds_.end()) {
      mustWait = false;
      return !keys_.empty();
    }
    if (pollsSinceTake_ < held->second) {
      mustWait = false;
      return false;
    }
    mustWait = keys_.empty();
    return true;
  }

  // How many polls from now take nothing (countPoll false without waiting), as long as no key is
  // pushed and none taken.
  std::uint64_t quietPolls() const {
    const auto held = holds_.find(taken_);
    if (held == holds_.end()) return keys_.empty() ? UINT64_MAX : 0;
    return held->second > pollsSinceTake_ + 1 ? held->second - pollsSinceTake_ - 1 : 0;
  }
  // Counts polls that quietPolls said take nothing.
  void countQuietPolls(std::uint64_t polls) { pollsSinceTake_ += polls; }

  // The oldest key; the queue must not be empty.
  Key take() {
    const Key k = keys_.front();
    keys_.pop_front();
    holds_.erase(taken_);
    ++taken_;
    pollsSinceTake_ = 0;
    return k;
  }

 private:
  std::deque<Key> keys_;
  std::map<std::uint64_t, std::uint64_t> holds_;
  std::uint64_t taken_ = 0;
  std::uint64_t pollsSinceTake_ = 0;
};

}  // namespace pelmorvian
