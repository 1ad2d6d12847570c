/*
 * Walks a folder tree depth first and gathers the files whose lower-cased names match a pattern.
 * The patterns are prepared once, then a Walk calls its own scan for each subfolder it enters,
 * with one visited counter and one result set shared by all levels. Both belong to the caller, so
 * matches already in the set count against the limit from the start.
 */
#include "progress/save_folder_scan.hpp"

#include <algorithm>

#include "json/text_scan.hpp"

namespace progress {
namespace {

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // A length of 0 marks an invalid sequence; returning here also keeps the loop from standing
    // still.
    const std::size_t n = json::utf8_sequence_length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void lower_ascii(std::string& text) {
  for (auto& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// A pattern lower-cased and cut at its first "*".
struct Pattern {
  std::string head;
  std::string tail;
  bool has_star = false;

  explicit Pattern(std::string_view pattern) {
    std::string lower(pattern);
    lower_ascii(lower);
    // "Save*.DAT" becomes head "save" and tail ".dat". Without a star, find gives npos and substr
    // takes the whole text as the head.
    const auto star = lower.find('*');
    has_star = star != std::string::npos;
    head = lower.substr(0, star);
    if (has_star) tail = lower.substr(star + 1);
  }

  bool matches(std::string_view lower_name) const {
    if (!has_star) return lower_name == head;
    return lower_name.starts_with(head) && lower_name.ends_with(tail);
  }
};

// Folders that hold other people's files or copies, never the live saves.
bool is_skipped_folder(std::string_view name) {
  return name.starts_with('.') || name == "~romhacks" || name == "backups" || name == "mods";
}

bool is_full(const MatchedFiles& found) { return found.size() >= MAX_SAVE_MATCHES; }

struct Walk {
  const platform::FileSystem& files;
  const std::vector<Pattern>& patterns;
  MatchedFiles& found;
  std::uint64_t& visited;
  std::string lower_name;  // reused for every entry

  void scan(const std::filesystem::path& folder, std::size_t depth) {
    if (depth >= MAX_SCAN_DEPTH || is_full(found) || visited >= MAX_SCAN_ENTRIES_PER_ROOT) return;
    const auto own = files.metadata(folder, platform::Links::not_followed);
    // The root has been through no entry check, and a subfolder may have been replaced by a link
    // since it was listed, so the folder itself is looked at before its entries.
    if (!own || own->kind == platform::EntryKind::link) return;
    files.list_folder(folder, [&](const platform::FolderEntry& entry) {
      // Counting comes before the filters, so links, folders and unmatched names use up the budget
      // too. Entry 1024 is still handled and entry 1025 is turned away; the enclosing levels then
      // turn away their next entry in the same way.
      if (++visited > MAX_SCAN_ENTRIES_PER_ROOT || is_full(found)) return false;
      if (entry.kind == platform::EntryKind::link || !is_valid_utf8(entry.name)) return true;
      if (entry.kind == platform::EntryKind::folder) {
        if (!is_skipped_folder(entry.name)) scan(folder / entry.name, depth + 1);
        return true;
      }
      // A nested scan has already returned for its own entry, so it cannot overwrite the shared
      // buffer between here and the match.
      lower_name = entry.name;
      lower_ascii(lower_name);
      if (std::ranges::none_of(patterns, [&](const Pattern& p) { return p.matches(lower_name); }))
        return true;
      // The path keeps the name's own letter case, because the lowered copy may name no file on a
      // case-sensitive file system.
      auto path = folder / entry.name;
      // The listing may be older than the entry: look at the file itself.
      if (const auto meta = files.metadata(path, platform::Links::not_followed);
          meta && meta->kind != platform::EntryKind::link)
        found.insert(std::move(path));
      return true;
    });
  }
};

}  // namespace

bool matches_save_pattern(std::string_view name, std::string_view pattern) {
  std::string lower(name);
  lower_ascii(lower);
  return Pattern(pattern).matches(lower);
}

void scan_save_folder(const platform::FileSystem& files, const std::filesystem::path& folder,
                      const std::vector<std::string>& patterns, MatchedFiles& found,
                      std::size_t depth, std::uint64_t& visited) {
  const std::vector<Pattern> prepared(patterns.begin(), patterns.end());
  Walk{files, prepared, found, visited, {}}.scan(folder, depth);
}

}  // namespace progress
