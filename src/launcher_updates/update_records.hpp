#pragma once
// The two small files of the launcher-update folder: `settings.json`
// (Options) and `staged.json` (Staged), both written compact.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.hpp"
#include "json/value.hpp"
#include "runtime/result.hpp"

namespace launcher_updates {

inline constexpr std::uint64_t MAX_UPDATE_OPTIONS_BYTES = 1'024;
inline constexpr std::uint64_t MAX_STAGED_RECORD_BYTES = 65'536;
inline constexpr std::uint64_t MAX_UPDATE_PACKAGE_BYTES = 67'108'864;

// Whether checks the launcher starts by itself may contact the update feed.
struct Options {
  bool automatic = true;

  friend bool operator==(const Options&, const Options&) = default;
};

// A downloaded, verified update package (`package.exe`) and the manifest it
// came with.
struct Staged {
  json::Value manifest;  // the feed's release manifest, as served
  std::string sha256;    // of package.exe, lower-case hex
  std::uint64_t size = 0;

  friend bool operator==(const Staged&, const Staged&) = default;
};

// The setting a `settings.json` text gives: its `automatic`, or true when the
// text is not an Options record. Reading the setting never fails.
bool automatic_from_text(std::string_view text);

// The compact text of `settings.json`; "Could not save update settings." when
// it cannot be encoded.
Result<std::string> options_text(const Options& options);

// The compact text of `staged.json`, the manifest's object members ordered by
// key; "Could not save release information." when it cannot be encoded.
Result<std::string> staged_text(const Staged& staged);

// 1 to 67,108,864 bytes, else "The saved update has an invalid size. Check
// again to replace it.".
Status check_staged_size(const Staged& staged);

}  // namespace launcher_updates

template <>
struct json::Record<launcher_updates::Options> {
  static constexpr std::string_view name = "Options";
  static constexpr auto fields =
      std::make_tuple(json::required("automatic", &launcher_updates::Options::automatic));
};

template <>
struct json::Record<launcher_updates::Staged> {
  using S = launcher_updates::Staged;
  static constexpr std::string_view name = "Staged";
  static constexpr auto fields =
      std::make_tuple(json::required("manifest", &S::manifest),
                      json::required("sha256", &S::sha256), json::required("size", &S::size));
};
