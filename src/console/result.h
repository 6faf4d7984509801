// What a call that can fail gives back: its value (or nothing), or the one line that says why not,
// which report() writes escaped.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace pelmorvian {

struct Failure {
  std::string why;
};

// Done, or failed with a reason. Success is said by name (done()): neither `return {}` nor a
// failure that gave an empty reason can pass for it.
class [[nodiscard]] Outcome {
 public:
  static Outcome done() { return Outcome(); }
  Outcome(Failure failure)  // NOLINT(google-explicit-constructor)
      : failed_(true), why_(failure.why.empty() ? std::string(kNoReason) : std::move(failure.why)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Empty when done, and only then.
  const std::string& error() const { return why_; }

 private:
  // What a failure that gave no reason of its own says.
  static constexpr const char* kNoReason = "failed, no reason given";

  Outcome() = default;

  bool failed_ = false;
  std::string why_;
};

// A value, or a reason there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}              // NOLINT(google-explicit-constructor)
  Result(Failure failure) : why_(std::move(failure.why)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Empty when there is a value.
  const std::string& error() const { return why_; }

 private:
  std::optional<T> value_;
  std::string why_;
};

}  // namespace pelmorvian
