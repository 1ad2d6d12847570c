#pragma once
// The streaming SHA-256 behind hash_file_sha256, for callers that already
// hold the file open (so the bytes they checked are the bytes they hash).
#include <string>

#include "runtime/result.hpp"

namespace library {

// Reads the descriptor from its current offset to the end.
Result<std::string> hash_open_file_sha256(int descriptor);

}  // namespace library
