/*
 * Works out the user's home, login name and data folder from the Environment it is given, turning
 * to the user database when HOME or USER gives nothing. The data folder search ends in the home
 * lookup, and resolve_data_folder adds APP_IDENTIFIER to its result. No folder is created or
 * checked for existence here.
 */
#include "platform/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

class ProcessEnvironment final : public Environment {
 public:
  // A variable set to an empty string counts as unset, so callers move on to their fallback.
  std::optional<std::string> get(std::string_view name) const override {
    const char* v = std::getenv(std::string(name).c_str());
    if (v == nullptr || *v == '\0') return std::nullopt;
    return std::string(v);
  }
};

// The calling user's entry in the user database.
std::optional<passwd> own_user_entry(std::vector<char>& buf) {
  // sysconf gives -1 when it has no limit to report; 16384 bytes are used then.
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  buf.resize(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr)
    return std::nullopt;
  // The strings in pw point into buf, so the caller must keep buf alive and unchanged while
  // reading them.
  return pw;
}

}  // namespace

std::optional<std::filesystem::path> home_folder(const Environment& env) {
  if (auto home = env.get("HOME")) return std::filesystem::path(*home);
  std::vector<char> buf;
  if (auto pw = own_user_entry(buf); pw && pw->pw_dir && *pw->pw_dir)
    return std::filesystem::path(pw->pw_dir);
  return std::nullopt;
}

std::optional<std::string> login_name(const Environment& env) {
  if (auto user = env.get("USER")) return user;
  std::vector<char> buf;
  if (auto pw = own_user_entry(buf); pw && pw->pw_name && *pw->pw_name)
    return std::string(pw->pw_name);
  return std::nullopt;
}

const Environment& process_environment() {
  static const ProcessEnvironment env;
  return env;
}

Result<std::filesystem::path> roaming_data_folder(const Environment& env) {
  // Relative values are ignored, as the XDG rules say: a data folder that
  // moves with the working directory would lose the user's data.
  for (const char* name : {"APPDATA", "XDG_DATA_HOME"}) {
    if (auto v = env.get(name)) {
      std::filesystem::path p(*v);
      if (p.is_absolute()) return p;
    }
  }
  // With HOME=/home/u and no usable variable above, this gives /home/u/.local/share.
  if (auto home = home_folder(env); home && home->is_absolute()) return *home / ".local" / "share";
  return fail("Could not find the application data folder.");
}

Result<std::filesystem::path> resolve_data_folder(const Environment& env) {
  return TRY(roaming_data_folder(env)) / std::string(APP_IDENTIFIER);
}

}  // namespace platform
