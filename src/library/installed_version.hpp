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

// The folder of a version the library keeps no more: one cut from the kept
// versions by a newer install, or the copy a repair replaced. Its unchanged
// engine files go; whatever else it holds stays where it is, as it may be the
// user's. The record names the folder from the moment the version leaves the
// kept ones until nothing is left in it, so no folder of the library holds
// files that no record names, whenever the removal stops:
// - while `removing`, `files` is the version's whole manifest and its files
//   are being taken away; a start that finds it so finishes the removal;
// - once settled, `files` are the manifest files still there (changed ones,
//   links) and `kept_count` counts the folder's other files (the user's,
//   names in other letters, the launcher's own). An uninstall handles both
//   as it handles a version's files: the first under the engine-file rules,
//   the rest kept. The record names the folder, which holds nothing else;
//   the other files' names are not written, as a game that writes caches
//   into its folder leaves thousands, and each library save would write
//   them all again. Each start counts them anew.
struct UnkeptCopy {
  std::filesystem::path root;
  std::string version;  // the release's tag
  // The folder of the version a repair carried this copy's files into; a
  // file of the copy that has the very same bytes at its place there is a
  // duplicate, which goes too. None for a version cut from the kept ones,
  // whose own files all stay.
  std::optional<std::filesystem::path> carried_to;
  bool removing = false;
  std::vector<OwnedFile> files;
  // The other files by name, as files written before they were counted
  // hold them (relative to root, "/" separators); counted, the list is
  // written empty.
  std::vector<std::string> kept;
  std::uint64_t kept_count = 0;

  friend bool operator==(const UnkeptCopy&, const UnkeptCopy&) = default;
};

struct ManagedInstallation {
  InstalledVersion current;
  std::vector<InstalledVersion> previous;  // newest first
  std::vector<UnkeptCopy> unkept = {};

  friend bool operator==(const ManagedInstallation&, const ManagedInstallation&) = default;
};

// True when both versions were installed from the very same package (equal
// non-empty package digests, letter case aside), as a repair installs its version again.
bool is_same_package(const InstalledVersion& a, const InstalledVersion& b);

// What becomes of the current version a new one replaces.
enum class Replacement {
  update,  // it heads the kept versions
  repair,  // a copy of the new version's very package, it is taken away
};

// The installation once `installed` replaces `replaced` (if any): the kept
// versions are the replaced current one (after an update) and the replaced
// kept ones in order, cut to MAX_PREVIOUS_VERSIONS; every version cut, and
// the copy a repair replaces, becomes an unkept copy being removed, after
// the unkept copies the installation had. `uninstall_interrupted` keeps no
// version: an uninstall that stopped part-way may have taken files of any,
// so each is taken away as an unkept copy.
ManagedInstallation managed_after_installing(const std::optional<ManagedInstallation>& replaced,
                                             InstalledVersion installed, Replacement replacement,
                                             bool uninstall_interrupted = false);

// The copy being removed that `version` leaves in its folder.
UnkeptCopy unkept_copy_of(const InstalledVersion& version,
                          std::optional<std::filesystem::path> carried_to = std::nullopt);

// The files a settled copy keeps: its manifest files and its other files.
std::uint64_t kept_file_count(const UnkeptCopy& copy);

// What the user is told of a settled copy that keeps files: how many and
// where, for the copy a repair replaced or a version cut from the kept ones.
std::string kept_files_text(const UnkeptCopy& copy);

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
struct json::Record<library::UnkeptCopy> {
  using U = library::UnkeptCopy;
  static constexpr std::string_view name = "UnkeptCopy";
  static constexpr auto fields = std::make_tuple(
      json::required("root", &U::root), json::defaulted("version", &U::version),
      json::defaulted("carriedTo", &U::carried_to), json::defaulted("removing", &U::removing),
      json::defaulted("files", &U::files), json::defaulted("kept", &U::kept),
      json::defaulted("keptCount", &U::kept_count));
};

template <>
struct json::Record<library::ManagedInstallation> {
  using M = library::ManagedInstallation;
  static constexpr std::string_view name = "ManagedInstallation";
  static constexpr auto fields = std::make_tuple(json::required("current", &M::current),
                                                 json::required("previous", &M::previous),
                                                 json::defaulted("unkept", &M::unkept));
};
