#pragma once
// The release cache: for each catalogue project, the newest release a
// release check accepted. It lives in the Core and in releases-v1.json, and
// starts from the reviewed snapshot compiled into the program, so every
// project with an installation recipe has a release from the first start.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "catalogue/release_info.hpp"
#include "json/record.hpp"
#include "platform/fs.hpp"
#include "runtime/result.hpp"
#include "runtime/shared.hpp"

namespace releases {

inline constexpr std::uint64_t MAX_RELEASE_CACHE_FILE_BYTES = 12 * 1024 * 1024;
inline constexpr std::size_t MAX_RELEASE_CACHE_ENTRIES = 100;
inline constexpr std::string_view RELEASE_CACHE_FILE_NAME = "releases-v1.json";
inline constexpr std::string_view INVALID_REVIEWED_RELEASE_SNAPSHOT =
    "Invalid reviewed release snapshot";

// Game id → release, in byte order of the id (the order of the file and of
// the state document).
using ReleaseMap = std::map<std::string, catalogue::ReleaseInfo>;

// The whole content of releases-v1.json.
struct ReleaseCacheDocument {
  std::uint32_t version = 1;
  ReleaseMap releases;

  friend bool operator==(const ReleaseCacheDocument&, const ReleaseCacheDocument&) = default;
};

// The Core's part: where the file lives and what is cached.
struct ReleaseCache {
  std::filesystem::path path;
  runtime::Shared<ReleaseMap> releases;
};

// Reads a snapshot text (a bare map, no version). Fails with "Invalid
// reviewed release snapshot: " and the reader's detail.
Result<ReleaseMap> read_reviewed_release_snapshot(std::string_view text);

// Builds the cache at start-up. The file is used when it reads within
// MAX_RELEASE_CACHE_FILE_BYTES, has version 1 and at most 100 entries;
// otherwise it is ignored whole (and left on disk untouched). The snapshot
// then fills every game id the file lacks: a file's record always wins.
// Nothing is written. The one fatal case, a snapshot text that does not
// read (a fault of the build), ends the program with the snapshot's failure
// text.
ReleaseCache load_release_cache(const std::filesystem::path& path,
                                const platform::FileSystem& fs = platform::local_file_system());

// The same with a given snapshot text.
ReleaseCache load_release_cache(const std::filesystem::path& path, std::string_view snapshot,
                                const platform::FileSystem& fs = platform::local_file_system());

// Files `release` under its game id, replacing a previous record whole, and
// saves the whole cache. The caller holds the Core lock. The change is made
// on a copy and reaches memory only after the file was written, so a failed
// save (the store's text) leaves memory and disk as they were.
Status store_release_info(ReleaseCache& cache, catalogue::ReleaseInfo release,
                          platform::FileSystem& fs = platform::local_file_system());

}  // namespace releases

template <>
struct json::Record<releases::ReleaseCacheDocument> {
  using D = releases::ReleaseCacheDocument;
  static constexpr std::string_view name = "ReleaseCacheDocument";
  static constexpr auto fields = std::make_tuple(json::required("version", &D::version),
                                                 json::required("releases", &D::releases));
};
