// libFuzzer entry point for the mount table as /proc/self/mountinfo gives
// it: the input is the table, then a NUL and the path asked about. A type
// found is a field of one of the table's lines, and the file-system check
// takes any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "library/network_share.hpp"
#include "scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto nul = input.find('\0');
  const std::string_view table = input.substr(0, nul);
  const std::string path = nul == std::string_view::npos ? std::string("/home/user/game.exe")
                                                         : std::string(input.substr(nul + 1));
  const auto type = library::mount_type_for(table, path);
  if (type) {
    if (table.find(*type) == std::string_view::npos) fuzz::broken_promise();
    const auto subtype = type->starts_with("fuse.") ? std::string_view(*type).substr(5) : "";
    (void)library::is_network_file_system(0x65735546, subtype);
  }
  return 0;
}
