/*
 * Turns a feed reply into an offer, no offer or an error. The body is parsed as JSON, the whole
 * tree is searched for repeated keys, and the version, optional texts and packages are read before
 * the version is compared with the running one. A malformed manifest therefore fails even when its
 * version is old, while a missing package for this platform matters only when the version is
 * newer.
 */
#include "launcher_updates/release_manifest.hpp"

#include "json/reader.hpp"
#include "platform/url.hpp"
#include "text/date_text.hpp"

namespace launcher_updates {
namespace {

// An optional text member: absent and null are none; anything else but a
// text makes the manifest invalid.
Result<std::optional<std::string>> optional_text(const json::Value& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return fail(std::string("`") + key + "` is not a text.");
  return std::optional<std::string>(it->get<std::string>());
}

// A key given twice anywhere in the manifest makes it invalid, as it would
// make any record invalid.
bool repeats_a_key(const json::Value& value) {
  if (value.is_array())
    for (const auto& item : value)
      if (repeats_a_key(item)) return true;
  if (!value.is_object()) return false;
  const auto& members = json::members(value);
  for (std::size_t i = 0; i < members.size(); ++i) {
    // Each key is compared with those before it: for a, b, a the third member meets the first and
    // the search ends.
    for (std::size_t j = 0; j < i; ++j)
      if (members[j].first == members[i].first) return true;
    if (repeats_a_key(members[i].second)) return true;
  }
  return false;
}

// A package pair as read, where either half may be absent. offered_update refuses incomplete
// pairs, so a chosen one has both.
struct Entry {
  std::optional<std::string> url;
  std::optional<std::string> signature;
};

// Serves both a platform entry and the manifest's own top level. A missing member passes here and
// is left to the caller, but a `url` that is present must parse.
Result<Entry> read_entry(const json::Value& object) {
  Entry entry;
  entry.url = TRY(optional_text(object, "url"));
  entry.signature = TRY(optional_text(object, "signature"));
  if (entry.url && !platform::parse_url(*entry.url)) return fail("`url` is not an absolute URL.");
  return entry;
}

}  // namespace

Result<std::optional<FeedUpdate>> offered_update(const json::Value& release,
                                                 const SemanticVersion& running) {
  if (!release.is_object()) return fail("The manifest is not an object.");
  if (repeats_a_key(release)) return fail("The manifest repeats a key.");
  FeedUpdate update;
  auto version = TRY(optional_text(release, "version"));
  // `name` stands in only when `version` is absent or null; a `version` of another type has
  // already failed above.
  if (!version) version = TRY(optional_text(release, "name"));
  if (!version) return fail("The manifest names no version.");
  auto parsed = parse_semantic_version(without_v_prefix(*version));
  if (!parsed) return fail("The manifest's version is not a semantic version.");
  update.version = std::move(*parsed);
  // Rebuilt from the parsed parts, so "v1.2.3" becomes "1.2.3". check_update_package puts this
  // text into the address it expects.
  update.version_text = update.version.text();
  update.notes = TRY(optional_text(release, "notes"));
  update.pub_date = TRY(optional_text(release, "pub_date"));
  if (update.pub_date && !text::parse_rfc3339(*update.pub_date))
    return fail("`pub_date` is not an RFC 3339 date-time.");

  // With `platforms`, each entry needs both members; without it, the
  // top-level pair serves every platform and must be there.
  std::optional<Entry> chosen;
  if (const auto platforms = release.find("platforms");
      platforms != release.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return fail("`platforms` is not an object.");
    // Entries for other platforms are checked too, so one incomplete entry fails the whole
    // manifest. If no key matches, `chosen` stays empty without an error yet.
    for (const auto& [key, value] : platforms->items()) {
      if (!value.is_object()) return fail("A platform entry is not an object.");
      auto entry = TRY(read_entry(value));
      if (!entry.url || !entry.signature) return fail("A platform entry is incomplete.");
      if (key == PLATFORM_KEY) chosen = std::move(entry);
    }
  } else {
    auto entry = TRY(read_entry(release));
    if (!entry.url || !entry.signature) return fail("The manifest has no package.");
    chosen = std::move(entry);
  }

  // An equal or older version is a success without an offer: 1.2.3+x against a running 1.2.3 ends
  // here. This comes before the test of `chosen`, so an old release without a package for this
  // build is no error.
  if (precedence(update.version, running) != std::strong_ordering::greater)
    return std::optional<FeedUpdate>{};
  if (!chosen) return fail("The manifest has no package for this platform.");
  update.platform_key = std::string(PLATFORM_KEY);
  update.download_url = std::move(*chosen->url);
  update.signature = std::move(*chosen->signature);
  update.release = release;
  return std::optional<FeedUpdate>(std::move(update));
}

Result<std::optional<FeedUpdate>> read_feed_reply(std::string_view body,
                                                  const SemanticVersion& running) {
  auto manifest = json::parse(body);
  if (!manifest) return fail("The feed's reply is not JSON.");
  return offered_update(*manifest, running);
}

}  // namespace launcher_updates
