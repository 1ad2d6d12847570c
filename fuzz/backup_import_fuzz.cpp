// libFuzzer entry point for the backup import: the input is the backup
// file a user chooses. A backup the import may use keeps to its limits, and
// written out again it reads back as the same backup.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/record.hpp"
#include "backup/backup.hpp"
#include "scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder scratch("backup-import");
  constexpr std::uint64_t NOW = 1'700'000'000'000;
  const auto path =
      scratch.write("backup.json", std::string_view(reinterpret_cast<const char*>(data), size));
  const auto backup = backup::read_backup(path, NOW);
  if (!backup) {
    if (backup.error().empty()) fuzz::broken_promise();
    return 0;
  }
  if (!backup::check_backup_limits(*backup)) fuzz::broken_promise();
  const auto text = json::write_text(*backup, json::Form::pretty);
  if (!text) fuzz::broken_promise();
  const auto again = backup::read_backup(scratch.write("again.json", *text), NOW);
  if (!again || *again != *backup) fuzz::broken_promise();
  return 0;
}
