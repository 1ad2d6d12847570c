#pragma once
// Pictures made at test time by the real tools that write them in the wild:
// libwebp's cwebp, img2webp and webpmux (Debian's webp) and ImageMagick's
// convert (Debian's imagemagick), both installed by scripts/install-deps.
#include <filesystem>
#include <string>

namespace test_support {

// Runs `command` (a shell command line) in `folder` and gives the bytes of
// the file `output` it wrote there; throws, naming the command and what it
// printed, when the tool fails.
std::string tool_output(const std::filesystem::path& folder, const std::string& command,
                        const std::string& output);

}  // namespace test_support
