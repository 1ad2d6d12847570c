#pragma once
// Faults that should never happen, said in one place. Header-only, so the
// build-time tools that link only the JSON layer can use it too.
#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace runtime {

// Throws a broken-invariant fault naming `what` and where it broke. Thrown, not
// aborted: a command holding the Core lock poisons the Store on its way out and
// the page still gets one answer.
[[noreturn]] inline void broken_invariant(std::string_view what, std::source_location at) {
  throw std::logic_error("broken invariant: " + std::string(what) + " (" + at.file_name() + ":" +
                         std::to_string(at.line()) + ")");
}

constexpr void verify(bool holds, std::string_view what,
                      std::source_location at = std::source_location::current()) {
  if (!holds) broken_invariant(what, at);
}

// Start-up and build-time faults the program cannot go on from: prints the
// text to standard error and aborts.
[[noreturn]] inline void fatal(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace runtime
