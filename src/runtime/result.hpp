#pragma once
// The failure form every operation of the core uses: the error is the
// user-facing sentence, exactly as the page shows it.
#include <expected>
#include <string>

template <class T>
using Result = std::expected<T, std::string>;
using Status = Result<void>;

// Shorthand for `return fail("Text.");` in functions returning any Result.
inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}
