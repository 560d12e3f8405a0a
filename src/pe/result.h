#pragma once
// A value, or the reason there is none (as std::expected, which C++20 lacks): what an operation
// answers when the caller must tell the user why it failed.

#include <optional>
#include <utility>

namespace morvane::pe {

// E is an enum whose value-initialised member (None) means "no failure".
template <class T, class E>
class Result {
 public:
  // Implicit, so that a function returns its value or its failure as they stand.
  Result(T value) : value_(std::move(value)) {}
  Result(E failure) : failure_(failure) {}

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Why there is no value; E{} when there is one.
  E failure() const { return failure_; }

 private:
  std::optional<T> value_;
  E failure_{};
};

}  // namespace morvane::pe
