#pragma once
// The one entry point of the save readers: the bytes of one save file and the
// reader id of its adapter give the progress of each slot in the file, or
// one sentence telling the user why the file gives none. Readers open no
// file, keep no state and never throw, whatever the bytes.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/result.hpp"

namespace progress {

// One reading of one save slot: metric name → value, names in byte order.
using ProgressProfile = std::map<std::string, std::uint64_t>;

// Reader ids are compared byte for byte. The binary ids run their reader and
// nothing else; every other id takes the JSON path, so an unknown id answers
// the size text, the writing text or, for valid JSON only, the no-reader text.
Result<std::vector<ProgressProfile>> read_save_progress(std::string_view reader_id,
                                                        std::span<const std::uint8_t> bytes);

// A shared format's saves may not say which game wrote them where their file
// names do: each profile without `gameVersion` takes the game that the file
// name gives, when the format's games name their files (TRX). Profiles that
// carry one, and the other formats, are left as they are.
void take_game_from_save_name(std::vector<ProgressProfile>& profiles, std::string_view reader_id,
                              std::string_view file_name);

}  // namespace progress
