#pragma once
// The value of a fallible operation, or why it failed.
//
// `Result<T>` carries either a T or a user message: a short Dutch text that
// the front end shows unchanged. `Expected<T, E>` is the same shape with an
// error of another type, for layers whose errors are not for the user (the
// JSON reader's positions, for one).

#include <cassert>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace core {

// A user message: the Dutch text shown to the user as it is.
struct Failure {
  std::string message;
};

// Wraps an error for construction of an Expected, so that T and E may be the
// same type without ambiguity.
template <class E>
struct Unexpected {
  E error;
};

[[nodiscard]] inline Unexpected<Failure> fail(std::string message) { return {Failure{std::move(message)}}; }

// For the named messages of each folder's messages.hpp.
[[nodiscard]] inline Unexpected<Failure> fail(std::string_view message) { return {Failure{std::string(message)}}; }

[[nodiscard]] inline Unexpected<Failure> fail(const char* message) { return {Failure{std::string(message)}}; }

template <class E>
[[nodiscard]] Unexpected<std::decay_t<E>> unexpected(E&& error) {
  return {std::forward<E>(error)};
}

template <class T, class E>
class [[nodiscard]] Expected {
 public:
  using value_type = T;
  using error_type = E;

  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class U>
  Expected(Unexpected<U> u) : state_(std::in_place_index<1>, std::move(u.error)) {}

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  [[nodiscard]] T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  [[nodiscard]] const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  [[nodiscard]] T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  [[nodiscard]] const E& error() const {
    assert(!ok());
    return std::get<1>(state_);
  }
  [[nodiscard]] E&& take_error() {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }

 private:
  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Expected<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Expected() = default;
  template <class U>
  Expected(Unexpected<U> u) : error_(std::move(u.error)), failed_(true) {}

  [[nodiscard]] bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  [[nodiscard]] const E& error() const {
    assert(failed_);
    return error_;
  }
  [[nodiscard]] E&& take_error() {
    assert(failed_);
    return std::move(error_);
  }

 private:
  E error_{};
  bool failed_ = false;
};

template <class T>
using Result = Expected<T, Failure>;

// Success of a Result<void>.
[[nodiscard]] inline Result<void> ok() { return {}; }

// Passes a failed Result on as the caller's own failure:
//   CORE_TRY(auto song, read_song(value));
#define CORE_TRY_CONCAT_(a, b) a##b
#define CORE_TRY_NAME_(line) CORE_TRY_CONCAT_(core_try_result_, line)
#define CORE_TRY(decl, expr)                                                                            \
  auto CORE_TRY_NAME_(__LINE__) = (expr);                                                               \
  if (!CORE_TRY_NAME_(__LINE__).ok()) return ::core::unexpected(CORE_TRY_NAME_(__LINE__).take_error()); \
  decl = std::move(CORE_TRY_NAME_(__LINE__)).value()

// Returns the failure of a Result<void> (or any failed Result) to the caller.
#define CORE_CHECK(expr)                                                                      \
  do {                                                                                        \
    auto core_check_result_ = (expr);                                                         \
    if (!core_check_result_.ok()) return ::core::unexpected(core_check_result_.take_error()); \
  } while (false)

}  // namespace core
