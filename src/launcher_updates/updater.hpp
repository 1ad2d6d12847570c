#pragma once
// The updater component: built from the application handle (its feed
// endpoint and public key come from the configuration's updater settings,
// the installer from the platform), it asks the feed for a newer release,
// rebuilds an offer from a stored manifest, verifies a package's minisign
// signature with the signed-version rule, and installs a package. Its
// failure texts are technical; every caller shows a text of its own.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/application.hpp"
#include "launcher_updates/release_manifest.hpp"
#include "launcher_updates/semantic_version.hpp"
#include "platform/update_installer.hpp"
#include "runtime/result.hpp"

namespace launcher_updates {

inline constexpr std::string_view UPDATER_UNAVAILABLE = "The tester updater is unavailable.";

// What the updater is built from: the application's configuration and its
// installer, copied out of the application handle so that background work
// never holds the handle itself (both live as long as the process).
struct UpdaterSource {
  const config::ApplicationContext* context = nullptr;
  platform::UpdateInstaller* installer = nullptr;
};
UpdaterSource updater_source(const commands::Application& app);

class Updater {
 public:
  // Fails when the configuration names no https endpoint or no key, or the
  // running executable cannot be determined.
  static Result<Updater> build(const UpdaterSource& source,
                               std::chrono::milliseconds request_timeout);

  // One GET of the feed, no redirect followed: 204 is no update, another 2xx
  // carries a manifest, anything else fails.
  Result<std::optional<FeedUpdate>> check() const;

  // The offer a stored manifest makes, by the same rules as check().
  Result<std::optional<FeedUpdate>> rebuild(const json::Value& release) const;

  // The signature verifies with the configured key and its trusted comment
  // names the offer's version.
  Status verify(std::string_view package, const FeedUpdate& update) const;

  // Returns only when the install failed.
  Status install(std::string_view package, const FeedUpdate& update) const;

 private:
  Updater() = default;

  std::vector<std::string> endpoints_;
  std::string public_key_;
  SemanticVersion running_;
  std::string running_text_;
  std::chrono::milliseconds request_timeout_{};
  platform::UpdateInstaller* installer_ = nullptr;
  std::filesystem::path executable_;
};

// The feed address with its placeholders ("{{current_version}}",
// "{{target}}", "{{arch}}", "{{bundle_type}}", plain or percent-encoded)
// filled in for this build.
std::string feed_address(std::string_view endpoint, std::string_view running_version);

}  // namespace launcher_updates
