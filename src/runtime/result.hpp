#pragma once
// The failure form every operation of the core uses: the error is the
// user-facing sentence, exactly as the page shows it.
#include <expected>
#include <string>
#include <type_traits>

template <class T>
using Result = std::expected<T, std::string>;
using Status = Result<void>;

// Shorthand for `return fail("Text.");` in functions returning any Result.
inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

// Whether T is a Result (a Status among them).
template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

template <class T>
T release_value(Result<T>&& r) {
  return std::move(*r);
}
inline void release_value(Status&&) {}

// Returns the failure of `expression`, or gives its value. A GNU statement
// expression; __extension__ keeps -Wpedantic quiet.
#define TRY(expression)                                            \
  __extension__({                                                  \
    auto try_result_ = (expression);                               \
    if (!try_result_) return fail(std::move(try_result_.error())); \
    release_value(std::move(try_result_));                         \
  })
