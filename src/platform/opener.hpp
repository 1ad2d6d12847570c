#pragma once
// Opens web addresses in the default browser and folders in the file
// manager. Only http(s) addresses and existing local folders are accepted.
#include <filesystem>
#include <string_view>

#include "runtime/result.hpp"

namespace platform {

class Opener {
 public:
  virtual ~Opener() = default;
  virtual Status open_url(std::string_view url) = 0;
  virtual Status open_folder(const std::filesystem::path& folder) = 0;
};

// True for an absolute http or https URL with a host.
bool is_web_address(std::string_view url);

}  // namespace platform
