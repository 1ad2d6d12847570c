// libFuzzer entry point for package extraction: the input is the
// downloaded archive, extracted into a staging folder of a scratch folder.
// After each input nothing but the archive and the staging folder may be in
// the scratch folder, nothing in the staging folder may be a link, every
// staged file must be there with its size, and the run's ledger must take
// away everything the run made.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "installation/package_extraction.hpp"
#include "scratch_folder.hpp"

namespace fs = std::filesystem;

namespace {

void check_inside(const fs::path& folder) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const auto status = it->symlink_status();
    if (fs::is_symlink(status)) fuzz::broken_promise();
    if (!fs::is_regular_file(status) && !fs::is_directory(status)) fuzz::broken_promise();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder scratch("zip-package");
  const fs::path archive =
      scratch.write("package.zip", std::string_view(reinterpret_cast<const char*>(data), size));
  const fs::path staging = scratch / "staging";
  const fs::path destination = staging / "version";
  fs::create_directories(staging);

  installation::StagingLedger ledger(staging);
  const installation::JobProgressContext context{
      [](std::string_view, std::uint64_t, std::uint64_t, downloads::JobStatus,
         std::uint64_t progress) -> Status {
        if (progress > 100) fuzz::broken_promise();
        return {};
      },
      "job", 0};
  const auto staged = installation::extract_package_zip(
      archive, destination, "Game.exe", installation::ProgressMapping::whole, context, ledger);

  for (const auto& entry : fs::directory_iterator(scratch.path()))
    if (entry.path() != archive && entry.path() != staging) fuzz::broken_promise();
  check_inside(staging);
  if (staged) {
    if (!staged->executable.string().starts_with(destination.string() + "/"))
      fuzz::broken_promise();
    for (const auto& file : staged->files) {
      struct stat info {};
      if (::lstat((destination / file.path.view()).c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
          std::uint64_t(info.st_size) != file.bytes) {
        fuzz::broken_promise();
      }
    }
  } else if (staged.error().empty()) {
    fuzz::broken_promise();
  }
  ledger.remove_all();
  if (fs::exists(fs::symlink_status(destination))) fuzz::broken_promise();
  fs::remove_all(staging);
  return 0;
}
