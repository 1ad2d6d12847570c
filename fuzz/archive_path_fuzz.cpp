// libFuzzer entry point for the path rules of what installation creates:
// the input is one relative path. An accepted path is one that Windows
// could create inside the folder: no empty, "." or ".." component, no
// colon, no device name, at most MAX_ARCHIVE_PATH_BYTES, and checking it
// again gives it back unchanged; joined to a root it stays inside it. The
// name's two readings (code page 437 for what is not UTF-8) and its case
// folding for the collision check must give UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "installation/archive_paths.hpp"
#include "text/code_page_437.hpp"
#include "text/unicode_text.hpp"
#include "scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder scratch("archive-path");
  const std::string_view relative(reinterpret_cast<const char*>(data), size);
  if (!text::is_valid_utf8(text::code_page_437_to_utf8(relative))) fuzz::broken_promise();
  if (!text::is_valid_utf8(text::unicode_lower(relative))) fuzz::broken_promise();
  const auto checked = installation::check_archive_path(relative);
  if (!checked) {
    if (checked.error() != installation::UNSAFE_PATH) fuzz::broken_promise();
    return 0;
  }
  const std::string& path = *checked;
  if (path.empty() || path.size() > installation::MAX_ARCHIVE_PATH_BYTES || path.front() == '/' ||
      path.back() == '/' || path.find_first_of(":\\") != std::string::npos) {
    fuzz::broken_promise();
  }
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = std::string_view(path).substr(start, end - start);
    if (component.empty() || component == "." || component == "..") fuzz::broken_promise();
    if (end == path.size()) break;
    start = end + 1;
  }
  const auto again = installation::check_archive_path(path);
  if (!again || *again != path) fuzz::broken_promise();

  const auto resolved = installation::resolve_install_path(scratch.path(), relative);
  if (!resolved) fuzz::broken_promise();  // nothing below the scratch folder is a link
  const auto normal = resolved->lexically_normal();
  if (normal != *resolved || !normal.string().starts_with(scratch.path().string() + "/"))
    fuzz::broken_promise();
  return 0;
}
