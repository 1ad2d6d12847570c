#pragma once
// What the page sees of a library entry: the entry's own fields and a flat
// summary of its managed installation. Version folders and manifests stay in
// the core.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "library/library_document.hpp"

namespace library {

inline constexpr std::string_view UNINSTALL_RUNNING_STATE = "running";
inline constexpr std::string_view UNINSTALL_INTERRUPTED_STATE = "interrupted";

struct LibraryEntryView {
  std::string game_id;
  std::string title;
  std::filesystem::path executable;
  std::string sha256;
  std::uint64_t added_at = 0;
  std::vector<std::string> arguments;
  std::optional<std::filesystem::path> working_directory;
  std::string version_label;
  bool custom = false;
  bool managed = false;
  std::uint64_t installed_bytes = 0;
  std::optional<std::uint64_t> release_id;
  std::optional<std::uint64_t> asset_id;
  std::optional<std::string> package_sha256;
  std::optional<std::string> dependency_sha256;
  bool data_prepared = false;
  std::vector<std::string> previous_versions;  // tags, newest first, of other packages
  // UNINSTALL_RUNNING_STATE while this launcher removes the game's files,
  // UNINSTALL_INTERRUPTED_STATE when an earlier uninstall stopped part-way.
  std::optional<std::string> uninstall;

  friend bool operator==(const LibraryEntryView&, const LibraryEntryView&) = default;
};

// Reads only what the view shows: the versions' manifests, which can hold
// tens of thousands of files, are never copied.
LibraryEntryView to_entry_view(const Entry& entry);

// Marks the views of the games whose uninstall runs now (`uninstalling`,
// ascending game ids, as the views are).
void mark_running_uninstalls(std::vector<LibraryEntryView>& views,
                             const std::vector<std::string>& uninstalling);

}  // namespace library

template <>
struct json::Record<library::LibraryEntryView> {
  using V = library::LibraryEntryView;
  static constexpr std::string_view name = "LibraryEntryView";
  static constexpr auto fields = std::make_tuple(
      json::required("gameId", &V::game_id), json::required("title", &V::title),
      json::required("executable", &V::executable), json::required("sha256", &V::sha256),
      json::required("addedAt", &V::added_at), json::required("arguments", &V::arguments),
      json::required("workingDirectory", &V::working_directory),
      json::required("versionLabel", &V::version_label), json::required("custom", &V::custom),
      json::required("managed", &V::managed), json::required("installedBytes", &V::installed_bytes),
      json::required("releaseId", &V::release_id), json::required("assetId", &V::asset_id),
      json::required("packageSha256", &V::package_sha256),
      json::required("dependencySha256", &V::dependency_sha256),
      json::required("dataPrepared", &V::data_prepared),
      json::required("previousVersions", &V::previous_versions),
      json::required("uninstall", &V::uninstall));
};
