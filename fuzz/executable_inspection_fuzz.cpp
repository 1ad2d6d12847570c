// libFuzzer entry point for the check of an imported executable: the first
// byte picks the file's name (".exe" or a native program's) and its run
// bit, the rest are the file's bytes. What passes is the very file, of the
// kind its name and bytes make it, and its digest is that of its bytes.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/executable_inspection.hpp"
#include "text/sha256.hpp"
#include "scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder scratch("executable-inspection");
  if (size == 0) return 0;
  const bool windows = (data[0] & 1) == 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto path = scratch.write(windows ? "Game.EXE" : "game", bytes);
  ::chmod(path.c_str(), data[0] & 2 ? 0700 : 0600);

  const auto inspected = library::inspect_executable(path);
  if (!inspected) {
    if (inspected.error().empty()) fuzz::broken_promise();
    return 0;
  }
  const auto kind = windows ? library::ExecutableKind::windows_pe : library::ExecutableKind::native;
  if (inspected->path != path || inspected->kind != kind ||
      inspected->identity.size != bytes.size())
    fuzz::broken_promise();
  if (windows && (bytes.size() < 64 || !bytes.starts_with("MZ"))) fuzz::broken_promise();
  text::Sha256 digest;
  if (!digest.update(bytes)) fuzz::broken_promise();
  const auto hex = digest.finish_hex();
  if (!hex || *hex != inspected->sha256) fuzz::broken_promise();
  return 0;
}
