// The candidate notices of the Core's current state: one per finished or
// failed download job, per folder of a version no longer kept that keeps
// files, per cached release and per achievement unlock the
// registry knows. Each id is the SHA-256 of a key text naming the fact, so
// one fact always gives the same id and the merge raises it once.
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/release_info.hpp"
#include "core/core.hpp"
#include "library/installed_version.hpp"
#include "notifications/notice_refresh.hpp"
#include "notifications/notifications_loading.hpp"
#include "text/sha256.hpp"
#include "text/unicode_text.hpp"

namespace notifications {
namespace {

// Control characters other than tab and line feed become blanks. Release
// names and error texts come from outside; one stray carriage return would
// otherwise fail the history's check at the save and block it for the run.
std::string without_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) {
      out.push_back(' ');
    } else if (c == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      out.push_back(' ');  // U+0080..U+009F
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

NoticeCandidate candidate(std::string_view key, std::string_view category, std::string game_id,
                          std::string title, std::string message, std::uint64_t created_at,
                          bool show) {
  NoticeCandidate c;
  c.notice.id = text::sha256_hex(key);
  c.notice.category = std::string(category);
  c.notice.game_id = std::move(game_id);
  c.notice.title = text::first_chars(without_controls(title), NOTICE_TITLE_LIMIT);
  c.notice.message = text::first_chars(without_controls(message), NOTICE_MESSAGE_LIMIT);
  c.notice.created_at = created_at;
  c.notice.read_at = 0;
  c.show = show;
  return c;
}

void add_download_notices(const NoticeSources& sources, std::uint64_t now,
                          std::vector<NoticeCandidate>& out) {
  for (const auto& job : *sources.jobs) {
    const bool complete = job.status == "complete";
    if (!complete && job.status != "failed") continue;
    std::string key = "download:" + job.id + ":" + job.status;
    std::string title = job.title + (complete ? " installed" : " download needs attention");
    std::string message =
        complete ? job.release.tag +
                       " was installed and verified. Original game data may still need "
                       "preparation."
                 : job.error;
    out.push_back(
        candidate(key, "downloads", job.game_id, std::move(title), std::move(message), now, true));
  }
}

// One per copy of a version the library keeps no more whose folder still
// holds files once its removal has settled: the user learns how many stay,
// and where, as no screen shows that folder.
void add_kept_file_notices(const NoticeSources& sources, std::uint64_t now,
                           std::vector<NoticeCandidate>& out) {
  for (const auto& [game_id, entry] : *sources.entries) {
    if (!entry.managed) continue;
    for (const auto& copy : entry.managed->unkept) {
      const std::size_t kept = library::kept_file_count(copy);
      if (copy.removing || kept == 0) continue;
      std::string key = "kept:" + game_id + ":" + copy.root.string() + ":" + std::to_string(kept);
      out.push_back(candidate(key, "downloads", game_id, entry.title + " files kept",
                              library::kept_files_text(copy), now, true));
    }
  }
}

// A game the user follows, favours or wishlists, or failing that one in
// the local library.
bool interested_in(const NoticeSources& sources, const std::string& game_id) {
  const auto& games = sources.preferences->games;
  if (auto found = games.find(game_id); found != games.end()) {
    const auto& prefs = found->second;
    if (prefs.favorite || prefs.wishlist || prefs.followed) return true;
  }
  return sources.entries->contains(game_id);
}

void add_release_notices(const NoticeSources& sources, std::vector<NoticeCandidate>& out) {
  for (const auto& [game_id, release] : *sources.releases) {
    std::uint64_t asset_id = 0;
    std::string digest;
    if (const auto* asset = catalogue::find_managed_asset(release)) {
      asset_id = asset->id;
      digest = asset->sha256.value_or("");
    }
    std::string key = "release:" + game_id + ":" + std::to_string(release.release_id) + ":" +
                      std::to_string(asset_id) + ":" + digest;
    const catalogue::Game* project = catalogue::find_bundled_project(game_id);
    const std::string& project_title = project ? project->title : game_id;
    std::string message = release.tag + " \u00b7 " + release.name +
                          ". Open the project to read the developer's release notes.";
    out.push_back(candidate(key, "updates", game_id, "Release checked: " + project_title,
                            std::move(message), release.checked_at,
                            interested_in(sources, game_id)));
  }
}

// The member `key` of a registry object when it is a text.
std::optional<std::string> text_member(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto found = object.find(std::string(key));
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

void add_achievement_notices(const NoticeSources& sources, const json::Value& registry,
                             std::vector<NoticeCandidate>& out) {
  for (const auto& [game_id, unlocks] : sources.journal->unlocked) {
    const json::Value* series = progress::find_registry_series(registry, game_id);
    if (!series) continue;
    for (const auto& [achievement_id, unlock] : unlocks) {
      const json::Value* achievement =
          progress::find_series_entry(*series, "achievements", achievement_id);
      if (!achievement) continue;
      std::string key = "achievement:" + game_id + ":" + achievement_id;
      const auto named = text_member(*achievement, "title");
      std::string title = named ? "Achievement unlocked: " + *named : "Game progress";
      std::string message =
          text_member(*series, "title").value_or(game_id) + " \u00b7 " +
          text_member(*achievement, "description").value_or("Saved game progress detected.");
      out.push_back(candidate(key, "achievements", game_id, std::move(title), std::move(message),
                              unlock.detected_at, true));
    }
  }
}

}  // namespace

std::vector<NoticeCandidate> derive_notices(const NoticeSources& sources, std::uint64_t now,
                                            const json::Value& registry) {
  std::vector<NoticeCandidate> out;
  add_download_notices(sources, now, out);
  add_kept_file_notices(sources, now, out);
  add_release_notices(sources, out);
  add_achievement_notices(sources, registry, out);
  return out;
}

std::vector<NoticeCandidate> derive_notices(const runtime::Core& core, std::uint64_t now,
                                            const json::Value& registry) {
  return derive_notices(take_notice_sources(core), now, registry);
}

}  // namespace notifications
