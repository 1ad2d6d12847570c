#pragma once
// The community image pickers: a small still PNG, JPEG or WebP the user
// chose, returned to the page as a data URL (nothing stored, nothing sent).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "commands/application.hpp"
#include "runtime/result.hpp"

namespace hub {

inline constexpr std::uint64_t MAX_COMMUNITY_IMAGE_BYTES = 1'048'576;
inline constexpr std::uint64_t MAX_COMMUNITY_IMAGE_PIXELS = 16'000'000;

inline constexpr std::string_view CHOOSE_LOCAL_IMAGE = "Choose a local image.";
inline constexpr std::string_view IMAGE_UNAVAILABLE = "Image unavailable.";
inline constexpr std::string_view IMAGE_TOO_LARGE = "Choose an image up to 1 MB.";
inline constexpr std::string_view IMAGE_FORMAT_REFUSED = "Choose a static PNG, JPEG or WebP image.";
inline constexpr std::string_view IMAGE_UNDECODABLE = "This image could not be decoded.";
inline constexpr std::string_view IMAGE_TOO_MANY_PIXELS = "Choose an image up to 16 megapixels.";
inline constexpr std::string_view IMAGE_INTERRUPTED = "Image selection was interrupted.";

// Blocking. Only a regular file is read (a FIFO or a device is refused
// without waiting on it), at most MAX_COMMUNITY_IMAGE_BYTES + 1 bytes of it.
// "data:image/<png|jpeg|webp>;base64,..." or a failure text.
Result<std::string> load_community_image(const std::filesystem::path& path);

struct ImagePicker {
  std::string_view title;
  std::string_view filter_name;
};
inline constexpr ImagePicker CREATOR_IMAGE_PICKER{"Choose storefront logo or banner (up to 1 MB)",
                                                  "Storefront image"};
inline constexpr ImagePicker PROFILE_AVATAR_PICKER{"Choose profile avatar (up to 1 MB)", "Avatar"};

// The dialog, then the file on the blocking pool; none when dismissed.
Result<std::optional<std::string>> choose_community_image(commands::Application& app,
                                                          const ImagePicker& picker);

}  // namespace hub
