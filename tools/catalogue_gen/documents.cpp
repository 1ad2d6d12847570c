/*
 * Turns three parsed source documents into the catalogue, registry and snapshot values, or stops
 * at the first broken rule with an error that names the place. Control starts in build_documents:
 * it checks the games and collects their ids, builds the registry against those ids, then builds
 * the snapshot from the releases, the catalogue and the finished registry. That order matters,
 * because the later steps index values whose shape the earlier steps have proved. Errors travel up
 * as Result values through the TRY and CHECK macros. Digests marked as unreviewed are replaced on
 * the way by placeholders computed from a describing text.
 */
#include "documents.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <regex>
#include <set>
#include <string_view>
#include <vector>

namespace catalogue_gen {
namespace {

// Its length is also used to cut the prefix off a source, so it must keep its trailing slash for
// the rest to read owner/name.
constexpr std::string_view GITHUB = "https://github.com/";
// The one word that digest accepts in place of a real checksum.
constexpr std::string_view UNREVIEWED = "unreviewed";

// Limits a live release check keeps to; the snapshot stays inside them.
constexpr std::size_t MAX_SNAPSHOT_NAME_CHARS = 43;
// The error texts in build_asset and build_snapshot spell these limits out as digits, so change
// both together. Names and bodies are counted in characters, tags and asset names in bytes.
constexpr std::size_t MAX_SNAPSHOT_BODY_CHARS = 30000;
constexpr std::size_t MAX_SNAPSHOT_TAG_BYTES = 17;
constexpr std::size_t MAX_SNAPSHOT_ASSET_NAME_BYTES = 60;
// Both size bounds are inclusive.
constexpr std::uint64_t MIN_SNAPSHOT_ASSET_BYTES = 382060;
constexpr std::uint64_t MAX_SNAPSHOT_ASSET_BYTES = 362889582;

using json::Value;

// Counts UTF-8 code points by skipping continuation bytes, whose top two bits are 10. The bytes C3
// A9 (é) count as one: C3 is counted, A9 is skipped. The text is not checked for being valid
// UTF-8.
std::size_t char_count(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Changes A to Z only and leaves other bytes alone, so the result does not depend on the locale
// and UTF-8 sequences stay whole.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// One part of an owner/name path. A slash is not in the allowed set, so a text with further path
// parts fails here.
bool is_repository_segment(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
  });
}

// A fault in the sources: names the place so the fix is quick.
std::unexpected<std::string> bad(const std::string& where, const std::string& what) {
  // The place must start with the source's file name, since only the folder is put in front of it.
  return fail("data/" + where + ": " + what);
}

// The member keys of an object, in order; refuses repeats.
Result<std::vector<std::string>> keys_of(const Value& object, const std::string& where) {
  if (!object.is_object()) return bad(where, "expected an object");
  std::vector<std::string> keys;
  // The set finds repeats while the vector keeps the order, which expect_keys compares.
  std::set<std::string> seen;
  for (const auto& [k, v] : json::members(object)) {
    if (!seen.insert(k).second) return bad(where, "key `" + k + "` given twice");
    keys.push_back(k);
  }
  return keys;
}

// Success proves that the value is an object with precisely these keys, so callers may then index
// it without testing for a missing member. The types of the members are still unchecked.
Status expect_keys(const Value& object, const std::vector<std::string>& expected,
                   const std::string& where) {
  auto keys = keys_of(object, where);
  if (!keys) return std::unexpected(keys.error());
  // Comparing vectors makes order count as well as names: the right keys in another order are
  // refused. The builders copy their sources, so the order asked for here is the one handed on.
  if (*keys != expected) {
    std::string list;
    for (const auto& k : expected) list += (list.empty() ? "" : ", ") + k;
    return bad(where, "expected exactly the keys " + list + " in this order");
  }
  return {};
}

Result<std::string> text(const Value& object, const std::string& key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return bad(where, "`" + key + "` must be a text");
  return it->get<std::string>();
}

Result<std::uint64_t> number(const Value& object, const std::string& key,
                             const std::string& where) {
  auto it = object.find(key);
  // Negative numbers and fractions are refused along with texts, so the read below cannot wrap or
  // round.
  if (it == object.end() || !it->is_number_unsigned())
    return bad(where, "`" + key + "` must be a non-negative integer");
  return it->get<std::uint64_t>();
}

Result<std::vector<std::string>> texts(const Value& object, const std::string& key,
                                       const std::string& where) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return bad(where, "`" + key + "` must be a list");
  std::vector<std::string> out;
  for (const auto& x : *it) {
    if (!x.is_string()) return bad(where, "`" + key + "` must hold texts only");
    out.push_back(x.get<std::string>());
  }
  return out;
}

// This generator keeps its own two-argument form of the core's TRY.
#undef TRY
// Unpacks a Result into a new variable or returns its error from the enclosing function. It
// expands to several statements and declares two names, var and var_result, so it cannot be the
// body of an if without braces, and each var must be new in its scope.
#define TRY(var, expr)                                             \
  auto var##_result = (expr);                                      \
  if (!var##_result) return std::unexpected(var##_result.error()); \
  auto var = std::move(*var##_result)

// For calls where only success matters; a value in the result is dropped. The do-while makes it a
// single statement with its own scope, so it can follow a loop header without braces and be
// repeated in one block.
#define CHECK(expr)                                                  \
  do {                                                               \
    auto check_result = (expr);                                      \
    if (!check_result) return std::unexpected(check_result.error()); \
  } while (0)

// Upper-case digits are refused, so one digest has one spelling and can be compared as plain text.
bool is_lower_hex64(std::string_view s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// "unreviewed" in a source stands for a digest nobody has checked.
Result<std::string> digest(const Value& object, const std::string& subject,
                           const std::string& where) {
  TRY(value, text(object, "sha256", where));
  // The subject should name one particular download, because equal subjects give equal
  // placeholders. A real digest passes through unchanged.
  if (value == UNREVIEWED) return placeholder_sha256(subject);
  if (!is_lower_hex64(value))
    return bad(where, "`sha256` must be \"unreviewed\" or 64 lower-case hexadecimal digits");
  return value;
}

// ---------------------------------------------------------------- catalogue

const std::vector<std::string> GAME_KEYS = {
    "id",    "title",     "status",  "kind",   "original", "requirements", "description",
    "genre", "developer", "version", "source", "image",    "hero"};

// Words of lower-case letters and digits joined by single hyphens: `ab-cd2` passes with 6
// characters, while `ab--cd2` and `-abcde` fail the pattern. The length is tested first, so the
// regex only runs on short texts.
bool is_project_id(std::string_view id) {
  static const std::regex form("[a-z0-9]+(-[a-z0-9]+)*");
  const std::size_t n = id.size();
  return n >= 6 && n <= 35 && std::regex_match(id.begin(), id.end(), form);
}

// Checks one project without changing it and records its id in the shared set, which is how
// repeats across calls are found. The index counts from zero, while the message counts from one.
Status check_game(const Value& game, std::set<std::string>& ids, std::size_t index) {
  const std::string where = "catalogue.json, project " + std::to_string(index + 1);
  CHECK(expect_keys(game, GAME_KEYS, where));
  // From here on every field is known to be a text, so the direct reads below need no further type
  // check.
  for (const auto& key : GAME_KEYS) CHECK(text(game, key, where));
  const auto id = game["id"].get<std::string>();
  if (!is_project_id(id)) return bad(where, "id `" + id + "` is not a kebab-case id of 6 to 35");
  if (!ids.insert(id).second) return bad(where, "id `" + id + "` given twice");
  // These limits count characters, not bytes, so accented letters cost no more than plain ones.
  const std::array<std::pair<const char*, std::size_t>, 4> limits = {
      {{"title", 35}, {"requirements", 144}, {"description", 181}, {"developer", 15}}};
  for (const auto& [key, limit] : limits) {
    const auto value = game[key].get<std::string>();
    if (value.empty() || char_count(value) > limit)
      return bad(where, "`" + std::string(key) + "` must hold 1 to " + std::to_string(limit) +
                            " characters");
  }
  const auto source = game["source"].get<std::string>();
  // Without the prefix, the cut lands at the end and leaves an empty rest. Cutting at the prefix
  // length regardless would throw for a source shorter than the prefix. The view points into the
  // local source string, which outlives it.
  const std::string_view rest =
      std::string_view(source).substr(source.starts_with(GITHUB) ? GITHUB.size() : source.size());
  const auto slash = rest.find('/');
  // Splits at the first slash. For a rest of `owner/name/issues` the second part is `name/issues`,
  // which fails the segment test because of its slash; a trailing slash fails the same way.
  if (!source.starts_with(GITHUB) || slash == std::string_view::npos ||
      !is_repository_segment(rest.substr(0, slash)) ||
      !is_repository_segment(rest.substr(slash + 1)))
    return bad(where, "`source` must be a GitHub repository page (https://github.com/owner/name)");
  static const std::regex card("artwork/[a-z0-9-]+-card-v2-[0-9a-f]{12}-640\\.webp");
  static const std::regex scene("artwork/[a-z0-9-]+-scene-v2-[0-9a-f]{12}-960\\.webp");
  const auto image = game["image"].get<std::string>();
  const auto hero = game["hero"].get<std::string>();
  if (!std::regex_match(image, card))
    return bad(where, "`image` must read artwork/{slug}-card-v2-{12 hex}-640.webp");
  // The hero picture is optional, but its key is not: a project without one keeps an empty text.
  if (!hero.empty() && !std::regex_match(hero, scene))
    return bad(where, "`hero` must be empty or read artwork/{slug}-scene-v2-{12 hex}-960.webp");
  return {};
}

// ---------------------------------------------------------------- registry

const std::vector<std::string> RECIPE_KEYS = {"executable", "format",  "includes",
                                              "excludes",   "channel", "arguments",
                                              "setup",      "pins",    "dependency"};
const std::vector<std::string> PIN_KEYS = {"releaseId", "assetId", "name", "bytes", "sha256"};
const std::vector<std::string> DEPENDENCY_KEYS = {"repository", "releaseId",   "assetId",
                                                  "name",       "bytes",       "url",
                                                  "sha256",     "requiredTag", "module"};

// Returns a copy of the source in which only the digest may differ. The copy is handed on only
// after all checks have passed.
Result<Value> build_dependency(const Value& source, const std::string& where) {
  CHECK(expect_keys(source, DEPENDENCY_KEYS, where));
  Value out = source;
  TRY(repository, text(source, "repository", where));
  TRY(name, text(source, "name", where));
  TRY(url, text(source, "url", where));
  for (const auto* key : {"releaseId", "assetId", "bytes"}) CHECK(number(source, key, where));
  for (const auto* key : {"requiredTag", "module"}) CHECK(text(source, key, where));
  const std::string prefix = std::string(GITHUB) + repository + "/releases/download/";
  // The length test demands at least one character of tag. Without it, the slash that ends the
  // prefix could also serve as the slash before the name, and a url of prefix plus name would pass
  // both other tests. With a 5-character name, the url must be at least 7 longer than the prefix.
  if (!url.starts_with(prefix) || !url.ends_with("/" + name) ||
      url.size() <= prefix.size() + name.size() + 1)
    return bad(where, "dependency `url` must be " + prefix + "{tag}/" + name);
  TRY(sha, digest(source, url, where));
  out["sha256"] = sha;
  return out;
}

// Checks a recipe and returns a copy with the digests of its pins and dependency resolved. The id
// is used only to build the pins' digest subjects.
Result<Value> build_recipe(const std::string& id, const Value& source, const std::string& where) {
  CHECK(expect_keys(source, RECIPE_KEYS, where));
  TRY(executable, text(source, "executable", where));
  TRY(format, text(source, "format", where));
  TRY(includes, texts(source, "includes", where));
  TRY(excludes, texts(source, "excludes", where));
  TRY(channel, text(source, "channel", where));
  CHECK(texts(source, "arguments", where));
  CHECK(text(source, "setup", where));
  // Separators and colons are refused so that the text names a file and not a path or a drive; the
  // two dot names stand for folders.
  if (executable.empty() || executable.find_first_of("/\\:") != std::string::npos ||
      executable == "." || executable == "..")
    return bad(where, "`executable` must be a bare file name");
  if (format != "zip" && format != "exe") return bad(where, "`format` must be zip or exe");
  if (channel != "stable" && channel != "prerelease" && channel != "nightly")
    return bad(where, "`channel` must be stable, prerelease or nightly");
  if (includes.empty()) return bad(where, "`includes` needs at least one word");
  // matches_recipe lowers the asset name but not the word, so a word with a capital could never be
  // found. An empty word would be found in every name and would test nothing.
  for (const auto& word : includes)
    if (word.empty() || word != lower_ascii(word)) return bad(where, "match words are lower case");
  // The same rule matters here for another reason: an empty word would exclude every asset, and a
  // capital would make the word exclude none.
  for (const auto& word : excludes)
    if (word.empty() || word != lower_ascii(word)) return bad(where, "match words are lower case");

  Value out = source;
  const auto& pins = source["pins"];
  if (!pins.is_array()) return bad(where, "`pins` must be a list");
  for (std::size_t i = 0; i < pins.size(); ++i) {
    const std::string pin_where = where + ", pin " + std::to_string(i + 1);
    CHECK(expect_keys(pins[i], PIN_KEYS, pin_where));
    TRY(release_id, number(pins[i], "releaseId", pin_where));
    TRY(asset_id, number(pins[i], "assetId", pin_where));
    TRY(name, text(pins[i], "name", pin_where));
    CHECK(number(pins[i], "bytes", pin_where));
    // Joins everything that tells pins apart. Release 12, asset 34 and name `a.zip` of project
    // `my-game` give `pin my-game 12 34 a.zip`. Changing this form changes every placeholder made
    // from it.
    const std::string subject = "pin " + id + " " + std::to_string(release_id) + " " +
                                std::to_string(asset_id) + " " + name;
    TRY(sha, digest(pins[i], subject, pin_where));
    out["pins"][i]["sha256"] = sha;
  }
  // A null dependency is already right in the copy and stays null, which build_snapshot later
  // reads as no dependency.
  if (!source["dependency"].is_null()) {
    TRY(dependency, build_dependency(source["dependency"], where + ", dependency"));
    out["dependency"] = std::move(dependency);
  }
  return out;
}

// Demands one entry for each catalogue project in the same order, so a project added to the
// catalogue needs its registry entry at the same place.
Result<Value> build_registry(const Value& source, const std::vector<std::string>& ids) {
  TRY(keys, keys_of(source, "installer-registry.json"));
  if (keys != ids)
    return bad("installer-registry.json", "members must be the catalogue ids in catalogue order");
  Value out = Value::object();
  for (const auto& id : ids) {
    const std::string where = "installer-registry.json, " + id;
    // The key comparison above proves that this member exists.
    const auto& support = source[id];
    TRY(support_keys, keys_of(support, where));
    // The recipe key may be left out, so its presence decides which exact key list the entry is
    // held to. Either way the order is mode, notes, recipe.
    const bool has_recipe_key =
        std::find(support_keys.begin(), support_keys.end(), "recipe") != support_keys.end();
    CHECK(expect_keys(support,
                      has_recipe_key ? std::vector<std::string>{"mode", "notes", "recipe"}
                                     : std::vector<std::string>{"mode", "notes"},
                      where));
    TRY(mode, text(support, "mode", where));
    TRY(notes, text(support, "notes", where));
    if (mode != "engine" && mode != "manual" && mode != "setup")
      return bad(where, "`mode` must be engine, manual or setup");
    if (char_count(notes) < 98 || char_count(notes) > 250)
      return bad(where, "`notes` must hold 98 to 250 characters");
    Value entry = support;
    // A missing recipe and an explicit null mean the same.
    const bool recipe = has_recipe_key && !support["recipe"].is_null();
    // Compares two truth values, so both mistakes are caught: a manual project with a recipe, and
    // an engine or setup project without one.
    if (recipe != (mode != "manual"))
      return bad(where, "engine and setup projects have a recipe, manual ones none");
    if (recipe) {
      TRY(built, build_recipe(id, support["recipe"], where + ", recipe"));
      entry["recipe"] = std::move(built);
    }
    out[id] = std::move(entry);
  }
  return out;
}

// ---------------------------------------------------------------- snapshot

const std::vector<std::string> RELEASE_SOURCE_KEYS = {
    "games", "releaseId", "tag", "name", "body", "publishedAt", "prerelease", "assets"};

// The same test a release check applies to the recipe's words.
bool matches_recipe(const Value& recipe, std::string_view name) {
  // Only the name is lowered, which relies on build_recipe having refused words with capitals.
  // With format zip, includes `win` and excludes `arm`, `Game-Win64.ZIP` matches and
  // `Game-Win-ARM64.zip` does not.
  const std::string lower = lower_ascii(name);
  if (!lower.ends_with("." + recipe["format"].get<std::string>())) return false;
  // Every include word must occur somewhere in the name, while a single exclude word is enough to
  // refuse it.
  for (const auto& word : recipe["includes"])
    if (lower.find(word.get<std::string>()) == std::string::npos) return false;
  for (const auto& word : recipe["excludes"])
    if (lower.find(word.get<std::string>()) != std::string::npos) return false;
  return true;
}

// An asset a release check keeps beside the managed one.
bool is_windows_candidate(std::string_view name) {
  const std::string lower = lower_ascii(name);
  const bool windows = lower.find("windows") != std::string::npos ||
                       lower.find("win64") != std::string::npos ||
                       lower.find("win32") != std::string::npos;
  // Accepts 7z too, although a recipe's format can only be zip or exe, so a 7z file can be listed
  // but never be the managed asset.
  return windows && (lower.ends_with(".zip") || lower.ends_with(".exe") || lower.ends_with(".7z"));
}

// Gives `owner/name`. It cuts blindly, so it may only be called on a game that check_game has
// passed.
std::string repository_of(const Value& game) {
  return game["source"].get<std::string>().substr(GITHUB.size());
}

// Builds one asset from either of two source forms and then holds both to the same limits. A
// pinned entry takes its id, size and digest from the recipe, so these are written down once; any
// other entry brings its own id and size and gets a placeholder digest.
Result<Value> build_asset(const Value& source, const Value& recipe, std::uint64_t release_id,
                          const std::string& base_url, const std::string& where) {
  TRY(name, text(source, "name", where));
  auto managed_it = source.find("managed");
  if (managed_it == source.end() || !managed_it->is_boolean())
    return bad(where, "`managed` must be true or false");
  const bool managed = managed_it->get<bool>();
  const bool pinned = source.contains("pinned");
  const std::string url = base_url + name;

  Value asset = Value::object();
  if (pinned) {
    CHECK(expect_keys(source, {"name", "managed", "pinned"}, where));
    // Stays null when no pin carries the asset's name, which is refused below before the pointer
    // is used.
    const Value* pin = nullptr;
    for (const auto& p : recipe["pins"])
      if (p["name"] == name) pin = &p;
    if (!pin) return bad(where, "no recipe pin names " + name);
    // Ties the pin to this release, so that a pin left over from an earlier release stops the
    // build when the release entry moves on.
    if ((*pin)["releaseId"].get<std::uint64_t>() != release_id)
      return bad(where, "the release id must equal the pin's");
    asset["id"] = (*pin)["assetId"];
    asset["name"] = name;
    asset["size"] = (*pin)["bytes"];
    asset["url"] = url;
    asset["sha256"] = (*pin)["sha256"];
    asset["managed"] = managed;
    asset["integritySource"] = "reviewed-pinned";
  } else {
    CHECK(expect_keys(source, {"id", "name", "size", "managed"}, where));
    TRY(id, number(source, "id", where));
    TRY(size, number(source, "size", where));
    asset["id"] = id;
    asset["name"] = name;
    asset["size"] = size;
    asset["url"] = url;
    // The download url serves as the subject, so assets with different urls get different texts to
    // hash.
    asset["sha256"] = placeholder_sha256(url);
    asset["managed"] = managed;
    asset["integritySource"] = "github";
  }
  // Gives every asset the key. build_snapshot overwrites it for the managed asset when the recipe
  // has a dependency.
  asset["dependency"] = nullptr;

  // Read back from the built asset, so that a size taken from a pin meets the same bounds as one
  // given in the source.
  const auto size = asset["size"].get<std::uint64_t>();
  if (name.size() > MAX_SNAPSHOT_ASSET_NAME_BYTES)
    return bad(where, "asset names hold at most 60 bytes");
  if (size < MIN_SNAPSHOT_ASSET_BYTES || size > MAX_SNAPSHOT_ASSET_BYTES)
    return bad(where, "asset sizes lie between 382060 and 362889582 bytes");
  // Works in both directions: the flag in the source must agree with what the recipe's words
  // select. A recipe change that selects another file therefore fails here until the flags are
  // changed too.
  if (managed != matches_recipe(recipe, name))
    return bad(where, managed ? "the managed asset must match the recipe"
                              : "an asset that matches the recipe must be the managed one");
  // The managed asset is exempt, since the recipe's words already chose it and they need not
  // mention Windows.
  if (!managed && !is_windows_candidate(name))
    return bad(where, "a release check would not keep this asset");
  return asset;
}

// Turns each source release into one record for every project it names. It needs a catalogue whose
// games have been checked and the registry as built, because it copies the resolved digests from
// there.
Result<Value> build_snapshot(const Value& source, const Value& catalogue, const Value& registry) {
  const std::string file = "reviewed-releases.json";
  CHECK(expect_keys(source, {"about", "checkedAt", "releases"}, file));
  TRY(checked_at, number(source, "checkedAt", file));
  if (!source["releases"].is_array()) return bad(file, "`releases` must be a list");

  // Holds pointers into the catalogue, which must stay unchanged while this map is in use.
  std::map<std::string, const Value*> games;
  for (const auto& game : catalogue) games[game["id"].get<std::string>()] = &game;

  // Keyed by project id, so the order of releases in the source has no effect on the output.
  std::map<std::string, Value> releases;
  static const std::regex time_form("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z");
  std::size_t index = 0;
  for (const auto& entry : source["releases"]) {
    const std::string where = file + ", release " + std::to_string(++index);
    CHECK(expect_keys(entry, RELEASE_SOURCE_KEYS, where));
    TRY(ids, texts(entry, "games", where));
    TRY(release_id, number(entry, "releaseId", where));
    TRY(tag, text(entry, "tag", where));
    TRY(name, text(entry, "name", where));
    TRY(body, text(entry, "body", where));
    TRY(published_at, text(entry, "publishedAt", where));
    if (!entry["prerelease"].is_boolean()) return bad(where, "`prerelease` must be true or false");
    if (!entry["assets"].is_array()) return bad(where, "`assets` must be a list");
    // Without a project there would be no repository to build the addresses from.
    if (ids.empty()) return bad(where, "`games` names no project");
    if (tag.empty() || tag.size() > MAX_SNAPSHOT_TAG_BYTES)
      return bad(where, "tags hold 1 to 17 bytes");
    if (char_count(name) > MAX_SNAPSHOT_NAME_CHARS)
      return bad(where, "names hold at most 43 characters");
    if (char_count(body) > MAX_SNAPSHOT_BODY_CHARS)
      return bad(where, "bodies hold at most 30000 characters");
    if (!std::regex_match(published_at, time_form))
      return bad(where, "`publishedAt` must read YYYY-MM-DDTHH:MM:SSZ");

    // Empty until the first project sets it; each later one must then name the same repository,
    // since the page and download addresses below are shared.
    std::string repository;
    for (const auto& id : ids) {
      auto game = games.find(id);
      if (game == games.end()) return bad(where, id + " is not a catalogue project");
      const auto repo = repository_of(*game->second);
      if (!repository.empty() && repo != repository)
        return bad(where, "projects sharing a release must share a repository");
      repository = repo;
    }
    const std::string page = std::string(GITHUB) + repository + "/releases/tag/" + tag;
    // Ends with a slash because build_asset appends the bare file name.
    const std::string downloads =
        std::string(GITHUB) + repository + "/releases/download/" + tag + "/";

    // Assets are built anew for each project, because the same files are judged against that
    // project's own recipe. One list of managed flags must therefore suit the recipes of all
    // projects sharing the release.
    for (const auto& id : ids) {
      // The id was found in the catalogue above, and the registry has an entry for every catalogue
      // id.
      const auto& support = registry[id];
      if (!support.contains("recipe") || support["recipe"].is_null())
        return bad(where, id + " has no installation recipe");
      const auto& recipe = support["recipe"];
      // Prerelease and nightly both count as early, so the release's flag must be true for them
      // and false for stable.
      const bool early = recipe["channel"] != "stable";
      if (entry["prerelease"].get<bool>() != early)
        return bad(where, "`prerelease` is true exactly for the prerelease and nightly channels");

      Value assets = Value::array();
      std::size_t managed = 0;
      for (std::size_t a = 0; a < entry["assets"].size(); ++a) {
        TRY(asset, build_asset(entry["assets"][a], recipe, release_id, downloads,
                               where + ", asset " + std::to_string(a + 1)));
        if (asset["managed"].get<bool>()) {
          ++managed;
          if (!recipe["dependency"].is_null()) {
            // A dependency is written for one particular release. When the tag moves on, the
            // recipe's required tag must be changed with it.
            if (recipe["dependency"]["requiredTag"] != tag)
              return bad(where, "the dependency's required tag must be the release's tag");
            asset["dependency"] = recipe["dependency"];
          }
        }
        assets.push_back(std::move(asset));
      }
      // None and several are both refused. As the flag must agree with the recipe, this also means
      // the recipe's words have to pick out a single file from the list.
      if (managed != 1) return bad(where, "a release has exactly one managed asset");

      Value release = Value::object();
      release["gameId"] = id;
      release["releaseId"] = release_id;
      release["tag"] = tag;
      release["name"] = name;
      release["body"] = body;
      release["url"] = page;
      release["publishedAt"] = published_at;
      release["checkedAt"] = checked_at;
      release["assets"] = std::move(assets);
      release["prerelease"] = entry["prerelease"];
      // emplace leaves an existing record in place and reports false, which catches an id repeated
      // within one entry as well as across entries.
      if (!releases.emplace(id, std::move(release)).second)
        return bad(where, id + " has a second release");
    }
  }
  // The other half of the rule above: projects without a recipe cannot have a release, and
  // projects with one must have it. The snapshot thus covers precisely the projects with a recipe.
  for (const auto& [id, support] : registry.items())
    if (support.contains("recipe") && !support["recipe"].is_null() && !releases.contains(id))
      return bad(file, id + " has a recipe but no release");

  Value out = Value::object();
  // The map iterates in ascending id order, which fixes the order of insertion here.
  for (auto& [id, release] : releases) out[id] = std::move(release);
  return out;
}

}  // namespace

// Depends on the subject alone, so repeated builds from the same sources give the same digits.
std::string placeholder_sha256(const std::string& subject) {
  // The fixed words in front are part of the hashed text; altering them changes every placeholder
  // in the output.
  const std::string text = "dorvo unreviewed digest: " + subject;
  // The buffer has room for the largest digest OpenSSL produces; SHA-256 fills 32 bytes of it,
  // which become 64 digits.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first, then the low half: the byte 0xAF gives `a` and then `f`.
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

// The entry point. The set spans all games so that repeated ids are found, and the vector keeps
// the catalogue order that build_registry insists on.
Result<Documents> build_documents(const Sources& sources) {
  if (!sources.catalogue.is_array()) return bad("catalogue.json", "expected a list of projects");
  std::set<std::string> seen;
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < sources.catalogue.size(); ++i) {
    CHECK(check_game(sources.catalogue[i], seen, i));
    ids.push_back(sources.catalogue[i]["id"].get<std::string>());
  }
  TRY(registry, build_registry(sources.registry, ids));
  // Takes the built registry and not the source one, so the pins and dependencies copied into
  // assets carry their final digests.
  TRY(snapshot, build_snapshot(sources.releases, sources.catalogue, registry));
  // The catalogue is passed on as it was read, since check_game only inspects it.
  return Documents{sources.catalogue, std::move(registry), std::move(snapshot)};
}

}  // namespace catalogue_gen
