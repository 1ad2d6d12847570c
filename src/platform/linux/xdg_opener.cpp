/*
 * Turns an address or a folder into the single argument of a child program, after a check that
 * refuses before anything is spawned; success means the child started, not that anything opened.
 */
#include "platform/linux/xdg_opener.hpp"

#include "platform/url.hpp"

namespace platform {

bool is_web_address(std::string_view url) {
  // Unsigned, so bytes from 0x80 up don't turn negative and count as blanks.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  auto parsed = parse_url(url);
  return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && !parsed->host.empty();
}

Status XdgOpener::start(const std::string& argument) {
  std::filesystem::path program = program_;
  // Looked up at each start, so an opener installed later is found.
  if (!program.is_absolute()) {
    auto found = find_program(program_);
    if (!found) return fail("The opener is not installed.");
    program = *found;
  }
  SpawnRequest request{program, {argument}, std::filesystem::path("/")};
  auto child = TRY(spawner_.spawn(request));
  return {};  // the child is collected when it ends; nobody waits for it
}

Status XdgOpener::open_url(std::string_view url) {
  if (!is_web_address(url)) return fail("Only web addresses can be opened.");
  return start(std::string(url));
}

Status XdgOpener::open_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!folder.is_absolute()) return fail("Only local folders can be opened.");
  // Fails on a missing path too; the result is absolute, so it can't begin with a dash and pass
  // for an option.
  const auto resolved = std::filesystem::canonical(folder, ec);
  if (ec || !std::filesystem::is_directory(resolved, ec))
    return fail("Only local folders can be opened.");
  return start(resolved.string());
}

}  // namespace platform
