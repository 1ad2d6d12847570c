#pragma once
// The release records the launcher keeps: one accepted release of a project
// (ReleaseInfo), its downloadable files (ReleaseAsset) and the second archive
// a package may need (Dependency). They travel unchanged through the release
// cache, every download job, the library's installed versions and the page.
//
// The readers check types only: no text is checked for its form here. Asset
// selection checks what it builds; the download validation checks what it
// installs.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"

namespace catalogue {

// One asset of a release of another repository that a package needs.
struct Dependency {
  std::string repository;  // "owner/name"
  std::uint64_t release_id = 0;
  std::uint64_t asset_id = 0;
  std::string name;
  std::uint64_t bytes = 0;
  std::string url;
  std::string sha256;
  std::string required_tag;  // the tag the main package's release must carry
  std::string module;        // relative path of the game module inside the archive

  // All nine fields, texts compared byte for byte.
  friend bool operator==(const Dependency&, const Dependency&) = default;
};

// Where an asset's digest came from. `ReleaseAsset::integrity_source` stays
// plain text: whatever a file holds is kept and written back.
enum class IntegritySource { github, reviewed_pinned };

// "github" or "reviewed-pinned".
std::string_view integrity_source_text(IntegritySource source);
// The known value a text names, or none (also for "").
std::optional<IntegritySource> parse_integrity_source(std::string_view text);

// One downloadable file of a release.
struct ReleaseAsset {
  std::uint64_t id = 0;
  std::string name;
  std::uint64_t size = 0;
  std::string url;
  std::optional<std::string> sha256;
  bool managed = false;  // the reviewed package that installation uses
  std::string integrity_source;
  std::optional<Dependency> dependency;

  friend bool operator==(const ReleaseAsset&, const ReleaseAsset&) = default;
};

// One release of one project, as a release check accepted it.
struct ReleaseInfo {
  std::string game_id;
  std::uint64_t release_id = 0;
  std::string tag;
  std::string name;
  std::string body;
  std::string url;
  std::string published_at;
  std::uint64_t checked_at = 0;
  std::vector<ReleaseAsset> assets;
  bool prerelease = false;

  friend bool operator==(const ReleaseInfo&, const ReleaseInfo&) = default;
};

// The first asset with this id, or nullptr.
const ReleaseAsset* find_asset(const ReleaseInfo& release, std::uint64_t asset_id);

// The first asset marked `managed`, or nullptr.
const ReleaseAsset* find_managed_asset(const ReleaseInfo& release);

// The bytes a job for this asset downloads: the asset's size plus its
// dependency's bytes, saturating at the largest u64 instead of wrapping.
std::uint64_t download_total_bytes(const ReleaseAsset& asset);

}  // namespace catalogue

template <>
struct json::EnumNames<catalogue::IntegritySource> {
  static constexpr std::array<std::string_view, 2> names = {"github", "reviewed-pinned"};
};

template <>
struct json::Record<catalogue::Dependency> {
  using D = catalogue::Dependency;
  static constexpr std::string_view name = "Dependency";
  static constexpr auto fields = std::make_tuple(
      json::required("repository", &D::repository), json::required("releaseId", &D::release_id),
      json::required("assetId", &D::asset_id), json::required("name", &D::name),
      json::required("bytes", &D::bytes), json::required("url", &D::url),
      json::required("sha256", &D::sha256), json::required("requiredTag", &D::required_tag),
      json::required("module", &D::module));
};

template <>
struct json::Record<catalogue::ReleaseAsset> {
  using A = catalogue::ReleaseAsset;
  static constexpr std::string_view name = "ReleaseAsset";
  static constexpr auto fields =
      std::make_tuple(json::required("id", &A::id), json::required("name", &A::name),
                      json::required("size", &A::size), json::required("url", &A::url),
                      json::defaulted("sha256", &A::sha256), json::required("managed", &A::managed),
                      json::defaulted("integritySource", &A::integrity_source),
                      json::defaulted("dependency", &A::dependency));
};

template <>
struct json::Record<catalogue::ReleaseInfo> {
  using R = catalogue::ReleaseInfo;
  static constexpr std::string_view name = "ReleaseInfo";
  static constexpr auto fields = std::make_tuple(
      json::required("gameId", &R::game_id), json::required("releaseId", &R::release_id),
      json::required("tag", &R::tag), json::required("name", &R::name),
      json::required("body", &R::body), json::required("url", &R::url),
      json::required("publishedAt", &R::published_at), json::required("checkedAt", &R::checked_at),
      json::required("assets", &R::assets), json::defaulted("prerelease", &R::prerelease));
};
