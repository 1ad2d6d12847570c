#pragma once
// Where the launcher keeps its data: the roaming application-data folder
// joined with the application identifier. On Linux the roaming folder is
// $APPDATA when set (lets tests and portable set-ups point it anywhere), else
// $XDG_DATA_HOME, else ~/.local/share.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/result.hpp"

namespace platform {

inline constexpr std::string_view APP_IDENTIFIER = "com.marrowvista.launcher.testers";

// Read access to environment variables, so tests can supply their own.
class Environment {
 public:
  virtual ~Environment() = default;
  // None when unset; an empty value counts as unset.
  virtual std::optional<std::string> get(std::string_view name) const = 0;
};

// The home folder: $HOME, else the user database's entry.
std::optional<std::filesystem::path> home_folder(const Environment& env);

// The login name: $USER, else the user database's entry.
std::optional<std::string> login_name(const Environment& env);

// The process environment.
const Environment& process_environment();

// The roaming application-data folder, or "Could not find the application data folder.".
Result<std::filesystem::path> roaming_data_folder(const Environment& env);

// The data folder: the roaming folder joined with APP_IDENTIFIER.
Result<std::filesystem::path> resolve_data_folder(const Environment& env);

}  // namespace platform
