#pragma once
// What the launcher installed for a catalogue game: the current version, the
// versions kept for rollback and the manifest of every file a version owns.
// These records live inside library entries (library-v1.json, backups).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/release_info.hpp"
#include "json/record.hpp"
#include "text/sha256_digest.hpp"
#include "text/shared_text.hpp"
#include "text/text_codecs.hpp"

namespace library {

// Versions kept for rollback besides the current one. Enforced when a new
// version is recorded; a longer list in a file is loaded as it stands.
inline constexpr std::size_t MAX_PREVIOUS_VERSIONS = 3;

// One file an installed version wrote. A game can own tens of thousands,
// each kept in up to four versions, so the record is small: the digest is
// held as its 32 bytes and the path as a text shared with the same path of
// the other versions (share_repeated_paths).
struct OwnedFile {
  text::SharedText path;  // relative to the version's root, "/" separators
  text::Sha256Digest sha256;
  std::uint64_t bytes = 0;

  friend bool operator==(const OwnedFile&, const OwnedFile&) = default;
};

// One installed version of a managed game.
struct InstalledVersion {
  std::filesystem::path root;
  std::filesystem::path executable;  // inside root
  std::string version;               // the release's tag
  std::uint64_t release_id = 0;
  std::uint64_t asset_id = 0;
  std::string asset_name;
  std::string asset_url;
  std::string release_url;
  std::string digest;  // SHA-256 of the package archive
  std::string integrity_source;
  std::optional<catalogue::Dependency> dependency;
  bool data_prepared = false;
  std::uint64_t archive_bytes = 0;
  std::uint64_t bytes = 0;  // sum of the manifest's bytes
  std::vector<OwnedFile> files;

  friend bool operator==(const InstalledVersion&, const InstalledVersion&) = default;
};

struct ManagedInstallation {
  InstalledVersion current;
  std::vector<InstalledVersion> previous;  // newest first

  friend bool operator==(const ManagedInstallation&, const ManagedInstallation&) = default;
};

// True when both versions were installed from the very same package (equal
// non-empty package digests, letter case aside), as a repair installs its version again.
bool is_same_package(const InstalledVersion& a, const InstalledVersion& b);

// The kept versions once `replaced` (the installation a new version
// replaces, if any) gives way: its current version first, then its kept
// versions in order, cut to MAX_PREVIOUS_VERSIONS.
std::vector<InstalledVersion> previous_after_replacing(
    const std::optional<ManagedInstallation>& replaced);

// The kept version a rollback makes current: the newest one not installed
// from the current version's package. A repair installs that package again
// and keeps the copy it replaced, which may be damaged; skipping every copy
// of the current package never makes such a copy current, and no rollback
// to the very same package is lost by it. Null when there is none.
const InstalledVersion* rollback_target(const ManagedInstallation& managed);

// The sum of the manifest's sizes, saturating instead of wrapping.
std::uint64_t manifest_bytes(const std::vector<OwnedFile>& files);

// Makes each path that repeats among the installation's versions one text
// held by all of them, as an update leaves most paths as they were.
void share_repeated_paths(ManagedInstallation& managed);

}  // namespace library

template <>
struct json::Record<library::OwnedFile> {
  using F = library::OwnedFile;
  static constexpr std::string_view name = "OwnedFile";
  static constexpr auto fields =
      std::make_tuple(json::required("path", &F::path), json::required("sha256", &F::sha256),
                      json::required("bytes", &F::bytes));
};

template <>
struct json::Record<library::InstalledVersion> {
  using V = library::InstalledVersion;
  static constexpr std::string_view name = "InstalledVersion";
  static constexpr auto fields = std::make_tuple(
      json::required("root", &V::root), json::required("executable", &V::executable),
      json::required("version", &V::version), json::required("releaseId", &V::release_id),
      json::required("assetId", &V::asset_id), json::required("assetName", &V::asset_name),
      json::required("assetUrl", &V::asset_url), json::required("releaseUrl", &V::release_url),
      json::required("digest", &V::digest),
      json::defaulted("integritySource", &V::integrity_source),
      json::defaulted("dependency", &V::dependency),
      json::defaulted("dataPrepared", &V::data_prepared),
      json::defaulted("archiveBytes", &V::archive_bytes), json::required("bytes", &V::bytes),
      json::required("files", &V::files));
};

template <>
struct json::Record<library::ManagedInstallation> {
  using M = library::ManagedInstallation;
  static constexpr std::string_view name = "ManagedInstallation";
  static constexpr auto fields = std::make_tuple(json::required("current", &M::current),
                                                 json::required("previous", &M::previous));
};
