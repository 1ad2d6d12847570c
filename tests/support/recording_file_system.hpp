#pragma once
// The real file system with the steps that decide what a power loss keeps
// written down in order: folders made and flushed, files written, names
// moved. A test reads the order off `events` ("create <path>", "flush
// <folder>", "write <path>", "replace <target>").
#include <string>
#include <vector>

#include "support/forwarding_file_system.hpp"

namespace test_support {

class RecordingFileSystem : public ForwardingFileSystem {
 public:
  std::vector<std::string> events;
  // A folder whose flush fails, as a failing disk's would ("failed flush
  // <folder>").
  std::filesystem::path failing_flush;

  // The interface's own walk, so each level's steps below are seen.
  bool create_folders(const std::filesystem::path& p) override {
    return platform::FileSystem::create_folders(p);
  }
  bool create_folder(const std::filesystem::path& p) override {
    events.push_back("create " + p.string());
    return real().create_folder(p);
  }
  bool flush_folder(const std::filesystem::path& p) override {
    if (!failing_flush.empty() && p == failing_flush) {
      events.push_back("failed flush " + p.string());
      return false;
    }
    events.push_back("flush " + p.string());
    return real().flush_folder(p);
  }
  std::expected<void, platform::WriteFailure> write_file_synced(const std::filesystem::path& p,
                                                                std::string_view bytes) override {
    events.push_back("write " + p.string());
    return real().write_file_synced(p, bytes);
  }
  std::expected<void, platform::WriteFailure> write_new_file_synced(
      const std::filesystem::path& p, std::string_view bytes) override {
    events.push_back("write " + p.string());
    return real().write_new_file_synced(p, bytes);
  }
  bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    events.push_back("replace " + to.string());
    return real().replace(from, to);
  }
};

}  // namespace test_support
