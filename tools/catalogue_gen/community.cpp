/*
 * Merges the community list with the launcher's catalogue into complete records, and finds a card
 * picture for each. The launcher's games are first indexed by id; build_record then draws on that
 * index for shared facts, and build_artwork runs last, over the finished records. The first fault
 * ends the build and is returned as an error naming the place. The index points into `catalogue`,
 * which must stay unchanged meanwhile.
 */
#include "community.hpp"

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue_gen {
namespace {

using json::Value;

constexpr std::string_view GITHUB = "https://github.com/";

// Every field a record may have, in the order the page's records keep them.
const std::vector<std::string> FIELD_ORDER = {"id",
                                              "title",
                                              "subtitle",
                                              "author",
                                              "category",
                                              "genre",
                                              "platforms",
                                              "os",
                                              "original",
                                              "version",
                                              "size",
                                              "resolution",
                                              "fps",
                                              "repo",
                                              "steam",
                                              "icon",
                                              "color",
                                              "status",
                                              "date",
                                              "tags",
                                              "kind",
                                              "description",
                                              "requirements",
                                              "reference",
                                              "researched",
                                              "checkedAt",
                                              "lastCommit",
                                              "releaseTag",
                                              "releaseDate",
                                              "verifiedReleases",
                                              "researchNotes",
                                              "upstream",
                                              "sources",
                                              "relatedRepo"};

// Fields every record has once the launcher's facts are merged in.
const std::vector<std::string> REQUIRED = {
    "id",        "title",    "subtitle", "author",      "category",     "genre",
    "platforms", "original", "version",  "size",        "resolution",   "fps",
    "status",    "date",     "tags",     "description", "requirements", "reference"};

// Longer than a launcher id may be: community ids name console builds and kits in full.
bool is_community_id(const std::string& id) {
  // Lower-case groups joined by single hyphens: `zelda-64` passes, while `zelda--64`, `-zelda` and
  // `Zelda` do not.
  static const std::regex form("[a-z0-9]+(-[a-z0-9]+)*");
  return id.size() <= 64 && std::regex_match(id, form);
}

std::unexpected<std::string> bad(const std::string& where, const std::string& what) {
  return fail("data/community-catalogue.json, " + where + ": " + what);
}

// A launcher project's shared facts, under the community record's names.
Value launcher_facts(const Value& game) {
  const auto source = game["source"].get<std::string>();
  Value facts = Value::object();
  facts["title"] = game["title"];
  facts["author"] = game["developer"];
  facts["genre"] = game["genre"];
  facts["original"] = game["original"];
  facts["version"] = game["version"];
  // Cuts by length alone, so it relies on the source address beginning with GITHUB; what remains
  // is the `owner/name` part.
  facts["repo"] = source.substr(GITHUB.size());
  facts["status"] = game["status"];
  facts["kind"] = game["kind"];
  facts["description"] = game["description"];
  facts["requirements"] = game["requirements"];
  facts["reference"] = source;
  return facts;
}

// Returns the record with its fields in the order of FIELD_ORDER, whatever order the source has
// them in.
Result<Value> build_record(const Value& source, const std::map<std::string, const Value*>& games,
                           const std::string& where) {
  if (!source.is_object()) return bad(where, "expected an object");
  // The copying loop below looks only at known fields, so a misspelt one would vanish without a
  // word if it were not refused here.
  for (const auto& [key, value] : json::members(source))
    if (std::find(FIELD_ORDER.begin(), FIELD_ORDER.end(), key) == FIELD_ORDER.end())
      return bad(where, "unknown field `" + key + "`");
  const auto id_it = source.find("id");
  if (id_it == source.end() || !id_it->is_string() || !is_community_id(id_it->get<std::string>()))
    return bad(where, "`id` must be a kebab-case id of at most 64 characters");
  const auto id = id_it->get<std::string>();
  Value facts = Value::object();
  // For an id the launcher does not know, `facts` stays empty and the source must supply every
  // required field itself.
  if (const auto game = games.find(id); game != games.end()) {
    facts = launcher_facts(*game->second);
    // Refused even when both values agree: a shared fact has one home, so the two files cannot
    // drift apart.
    for (const auto& [key, value] : json::members(facts))
      if (source.contains(key))
        return bad(where, "`" + key + "` of " + id + " comes from catalogue.json");
  }
  Value record = Value::object();
  for (const auto& key : FIELD_ORDER) {
    if (source.contains(key))
      json::append_member(record, key, source[key]);
    else if (facts.contains(key))
      json::append_member(record, key, facts[key]);
  }
  // Tested on the merged record, as a launcher project gets many of these fields from its facts.
  // Only presence counts here, not type or content.
  for (const auto& key : REQUIRED)
    if (!record.contains(key)) return bad(where, id + " lacks `" + key + "`");
  // A store number stands in for the drawn accent: a record has one or the other.
  const bool drawn = record.contains("icon") && record.contains("color");
  // The first test refuses a record with both forms or neither. The second catches half a pair:
  // `icon` with `steam` but no `color` gives drawn = false and steam = true, which the first lets
  // pass.
  if (drawn == record.contains("steam") || record.contains("icon") != record.contains("color"))
    return bad(where, id + " needs either `icon` and `color` or `steam`");
  return record;
}

// The card picture of every project: a launcher project's own card, a shared
// one named by its partner, or a community card of its own.
Result<Value> build_artwork(const Value& source, const Value& projects,
                            const std::map<std::string, const Value*>& games) {
  // A source without an `artwork` key arrives here as a null value and fails the first test.
  if (!source.is_object() || !source.contains("cards") || !source.contains("sharedWith") ||
      !source["cards"].is_object() || !source["sharedWith"].is_object())
    return bad("artwork", "expected `cards` and `sharedWith` objects");
  // The group captures the project id, which is compared with the key the card is listed under.
  static const std::regex card("artwork/([a-z0-9-]+)-card-v2-[0-9a-f]{12}-640\\.webp");
  const auto& cards = source["cards"];
  const auto& shared = source["sharedWith"];
  // A launcher game's `image` is taken without looking at `cards`. For other ids the file must
  // carry the id itself: artwork/foo-card-v2-0123456789ab-640.webp fits `foo`, but is refused when
  // listed under `bar`.
  auto own_picture = [&](const std::string& id) -> Result<std::string> {
    if (const auto game = games.find(id); game != games.end())
      return (*game->second)["image"].get<std::string>();
    if (!cards.contains(id) || !cards[id].is_string())
      return bad("artwork", id + " has no card picture");
    const auto file = cards[id].get<std::string>();
    std::smatch match;
    if (!std::regex_match(file, match, card) || match[1] != id)
      return bad("artwork",
                 "the card of " + id + " must read artwork/" + id + "-card-v2-{12 hex}-640.webp");
    return file;
  };
  std::set<std::string> listed;
  Value artwork = Value::object();
  for (const auto& project : projects) {
    const auto id = project["id"].get<std::string>();
    listed.insert(id);
    std::string owner = id;
    if (shared.contains(id)) {
      owner = shared[id].is_string() ? shared[id].get<std::string>() : "";
      if (cards.contains(id)) return bad("artwork", id + " has a card and shares another");
      // Sharing goes one step only. If a shares with b, b must not be in `sharedWith` itself,
      // which rules out chains, loops and a project sharing with itself.
      if (shared.contains(owner)) return bad("artwork", id + " shares a shared picture");
    }
    auto picture = own_picture(owner);
    if (!picture) return std::unexpected(picture.error());
    json::append_member(artwork, id, *picture);
  }
  // The loop above starts from the projects and so never meets a leftover entry, such as one of a
  // project since removed or renamed; this one goes through the keys.
  for (const auto* names : {&cards, &shared})
    for (const auto& [id, value] : json::members(*names))
      if (!listed.contains(id)) return bad("artwork", id + " is not a listed project");
  return artwork;
}

}  // namespace

// Expects `catalogue` to be checked already: its games' fields are read without tests. The
// projects keep the order of the source.
Result<CommunityCatalogue> build_community_catalogue(const Value& source, const Value& catalogue) {
  if (!source.is_object() || !source.contains("projects") || !source["projects"].is_array())
    return bad("top level", "expected an object with a `projects` list");
  // Holds pointers to the catalogue's own elements, not copies.
  std::map<std::string, const Value*> games;
  for (const auto& game : catalogue) games.emplace(game["id"].get<std::string>(), &game);

  CommunityCatalogue out{Value::array(), Value::object()};
  std::set<std::string> ids;
  const auto& projects = source["projects"];
  for (std::size_t i = 0; i < projects.size(); ++i) {
    auto record = build_record(projects[i], games, "project " + std::to_string(i + 1));
    if (!record) return std::unexpected(record.error());
    // build_record sees one project at a time, so repeated ids can only be found here. It has
    // already made sure that `id` is a text.
    if (!ids.insert((*record)["id"].get<std::string>()).second)
      return bad("project " + std::to_string(i + 1), "id given twice");
    out.projects.push_back(std::move(*record));
  }
  // The other direction: each launcher game must appear in the community list, or the build fails
  // naming the first one missing in id order.
  for (const auto& [id, game] : games)
    if (!ids.contains(id)) return bad("projects", "the launcher project " + id + " is missing");
  // Needs the finished list, because its ids decide which cards are wanted and which entries are
  // left over.
  auto artwork = build_artwork(source.value("artwork", Value()), out.projects, games);
  if (!artwork) return std::unexpected(artwork.error());
  out.artwork = std::move(*artwork);
  return out;
}

}  // namespace catalogue_gen
