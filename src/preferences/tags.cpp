/*
 * Cleans tags in input order, comparing each with those already kept, and returns either the whole
 * list or the first failure.
 */
#include "preferences/tags.hpp"

#include "preferences/collection.hpp"
#include "text/user_text.hpp"

namespace preferences {

Result<std::vector<std::string>> normalize_tags(const std::vector<std::string>& tags) {
  static const std::string too_many = "Use at most 12 tags per game.";
  // One tag more than the limit may be given when it repeats another.
  if (tags.size() > MAX_TAGS + 1) return fail(too_many);
  std::vector<std::string> kept;
  for (const auto& tag : tags) {
    auto trimmed = TRY(text::validate_user_text(tag, TAG_LIMIT));
    if (trimmed.empty()) return fail("Tags must have a name.");
    bool repeated = false;
    for (const auto& k : kept)
      if (names_clash_ascii(k, trimmed)) repeated = true;
    if (!repeated) kept.push_back(std::move(trimmed));
  }
  // Counts what is left after repeats: thirteen tags with one repeat keep 12 and pass, thirteen
  // different ones stop here.
  if (kept.size() > MAX_TAGS) return fail(too_many);
  return kept;
}

}  // namespace preferences
