#pragma once
// The launcher's compiled-in application configuration: identity, the one
// window `main`, the content-security policy, the updater settings and the
// page's host permissions. Built once at start, never changed afterwards.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_table.hpp"
#include "config/page_permissions.hpp"
#include "json/value.hpp"

namespace config {

inline constexpr std::string_view PRODUCT_NAME = "Dorvo Testers";
inline constexpr std::string_view MAIN_EXECUTABLE_NAME = "lanternoak-testers";
inline constexpr std::string_view APPLICATION_VERSION = "0.15.11";
inline constexpr std::string_view IDENTIFIER = "com.marrowvista.launcher.testers";
inline constexpr std::string_view WINDOW_TITLE =
    "Dorvo Testers \u00b7 Games, creators & good company.";

// The launcher's own release feed and the product's web service (https only).
inline constexpr std::string_view UPDATE_FEED_ORIGIN = "https://testers-feed.marrowvista.games";
inline constexpr std::string_view UPDATE_FEED_ENDPOINT =
    "https://testers-feed.marrowvista.games/testers/latest.json";
inline constexpr std::string_view WEB_SERVICE_ORIGIN = "https://community.marrowvista.games";
// The feed's minisign public key file, base64 of its two lines.
inline constexpr std::string_view UPDATER_PUBLIC_KEY =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRjE3NjBBNjY0QUEwMDI0QwpSV1JNQXFCS1pncDI4"
    "ZlNTcFdmYVJmZ042SlA1a1U4L2VQd0Zvb3dqTUxKQWkzK0hEemhiUlc1cwo=";

// The policy without `script-src` (the host adds it with the script hashes
// when it serves a page) and without the IPC endpoint.
inline constexpr std::string_view BASE_CONTENT_SECURITY_POLICY =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; connect-src ipc: ";

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

struct WindowOptions {
  std::string label = "main";
  bool create = true;
  std::string url = "index.html";
  std::string title;
  double width = 1280, height = 840;
  double min_width = 900, min_height = 640;
  std::optional<double> max_width, max_height;
  bool center = false;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool fullscreen = false, maximized = false;
  bool focus = true, visible = true, decorations = true;
  bool transparent = false, always_on_top = false;
  Rgba background_color{16, 28, 34, 255};
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool incognito = false;
};

struct SecurityPolicy {
  std::string csp;  // BASE_CONTENT_SECURITY_POLICY; the IPC origin is added per host
  bool freeze_prototype = false;
};

struct PackageIdentity {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct AppConfiguration {
  std::string product_name;
  std::string main_executable_name;
  std::string version;
  std::string identifier;
  std::vector<WindowOptions> windows;
  SecurityPolicy security;
  std::string dev_url = "http://127.0.0.1:1420/";
  std::string frontend_dist = "../dist";
  std::vector<std::string> icons{"icons/icon.png", "icons/icon.ico"};
  json::Value plugins;  // {"updater": UpdaterSettings}
};

struct ApplicationContext {
  AppConfiguration config;
  PackageIdentity package;
  const assets::AssetTable* assets = nullptr;
  PageAuthority authority;

  const WindowOptions& main_window() const { return config.windows.front(); }
};

ApplicationContext build_application_context(const assets::AssetTable& assets);

// The policy a host sends, its `connect-src` naming the host's IPC origin
// (for the loopback host "http://127.0.0.1:PORT").
std::string content_security_policy(const ApplicationContext& context, std::string_view ipc_origin);

// Builds the context on a thread with an 8 MiB stack and waits for it; a
// thread that cannot be made stops the process.
ApplicationContext build_context_on_own_thread(const assets::AssetTable& assets);

}  // namespace config
