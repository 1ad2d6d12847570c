#pragma once
// The opener on Linux: `xdg-open` started with one argument, never through
// a shell.
#include <string>

#include "platform/opener.hpp"
#include "platform/process.hpp"

namespace platform {

class XdgOpener : public Opener {
 public:
  // `program`: the opener to start (found on PATH when not absolute).
  explicit XdgOpener(ProcessSpawner& spawner = system_processes(), std::string program = "xdg-open")
      : spawner_(spawner), program_(std::move(program)) {}

  // Only absolute http(s) addresses without control characters or blanks.
  Status open_url(std::string_view url) override;
  // Only an absolute path to an existing folder (links resolved first).
  Status open_folder(const std::filesystem::path& folder) override;

 private:
  Status start(const std::string& argument);
  ProcessSpawner& spawner_;
  std::string program_;
};

}  // namespace platform
