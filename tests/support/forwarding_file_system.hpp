#pragma once
// The real file system behind the narrow interface, every step passed on:
// a test derives from it and overrides only the step it makes fail.
#include "platform/fs.hpp"

namespace test_support {

class ForwardingFileSystem : public platform::FileSystem {
 public:
  Result<platform::EntryInfo> entry_info(const std::filesystem::path& p) const override {
    return real().entry_info(p);
  }
  bool create_folders(const std::filesystem::path& p) override { return real().create_folders(p); }
  std::expected<void, platform::WriteFailure> write_file_synced(const std::filesystem::path& p,
                                                                std::string_view bytes) override {
    return real().write_file_synced(p, bytes);
  }
  bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return real().replace(from, to);
  }
  std::expected<std::string, platform::ReadFailure> read_file(const std::filesystem::path& p,
                                                              std::uint64_t limit) const override {
    return real().read_file(p, limit);
  }

 protected:
  static platform::FileSystem& real() { return platform::local_file_system(); }
};

}  // namespace test_support
