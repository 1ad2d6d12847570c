/*
 * Turns a relative path into one that keeps the Windows naming rules, and then into a target below
 * a root with no linked folder on the way. Checks on the whole text come first, then each
 * component is judged by itself. Names from tar-style tools need their leading "./" removed
 * beforehand, because a "." component is refused. The link check relies on the checked text
 * standing unchanged at the end of the joined path.
 */
#include "installation/archive_paths.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "text/ascii_text.hpp"

namespace installation {
namespace {

// C0 controls, DEL and the C1 controls U+0080 to U+009F (C2 80 to C2 9F in
// UTF-8). Checked on the bytes, so text that is not UTF-8 is judged too.
bool has_control_character(std::string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // A C2 as the last byte has no partner and is passed over. C2 A0, the no-break space, lies
    // above the range and is allowed.
    if (byte == 0xC2 && i + 1 < path.size()) {
      const auto next = static_cast<unsigned char>(path[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

// The names Windows opens as devices whatever their extension: CON, PRN,
// AUX, NUL, CONIN$, CONOUT$ and COM or LPT followed by one digit or by a
// superscript one, two or three.
bool is_device_name(std::string_view component) {
  // Cut at the first dot, so "nul.tar.gz" is judged as "nul". Without a dot, find gives npos and
  // the whole component is the stem.
  std::string stem(component.substr(0, component.find('.')));
  std::ranges::transform(stem, stem.begin(), text::ascii_upper);
  static constexpr std::string_view devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::ranges::find(devices, stem) != std::end(devices)) return true;
  const std::string_view head = std::string_view(stem).substr(0, 3);
  if (head != "COM" && head != "LPT") return false;
  if (stem.size() == 4) return stem[3] >= '0' && stem[3] <= '9';
  static constexpr std::string_view superscripts[] = {"\u00B9", "\u00B2", "\u00B3"};
  // A superscript digit takes two bytes in UTF-8, hence five in all. "COM10" has five bytes too,
  // but its "10" is no superscript, so it is an ordinary name.
  return stem.size() == 5 && std::ranges::find(superscripts, std::string_view(stem).substr(3)) !=
                                 std::end(superscripts);
}

bool is_safe_component(std::string_view component) {
  if (component.empty() || component == "." || component == "..") return false;
  if (component.back() == ' ' || component.back() == '.') return false;
  if (component.find_first_of("<>\"*?|") != std::string_view::npos) return false;
  if (is_device_name(component)) return false;
  return !component.starts_with(SYSTEM_FILE_PREFIX);
}

}  // namespace

Result<std::string> check_archive_path(std::string_view relative) {
  std::string path(relative);
  // Done before the checks, so "\x" is caught as a leading slash and "a\..\b" as a ".." component.
  std::ranges::replace(path, '\\', '/');
  if (path.empty() || path.size() > MAX_ARCHIVE_PATH_BYTES || path.front() == '/' ||
      path.find(':') != std::string::npos || has_control_character(path)) {
    return fail(std::string(UNSAFE_PATH));
  }
  while (!path.empty() && path.back() == '/') path.pop_back();
  std::string checked;
  checked.reserve(path.size());
  std::size_t start = 0;
  while (true) {
    // After the last separator find gives npos, which min turns into the path's end. For "a/b" the
    // components are cut at 0 to 1 and 2 to 3, and the end at 3 finishes the loop.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = std::string_view(path).substr(start, end - start);
    // An empty component fails as well, so "a//b" is refused and not collapsed.
    if (!is_safe_component(component)) return fail(std::string(UNSAFE_PATH));
    if (!checked.empty()) checked.push_back('/');
    checked.append(component);
    if (end == path.size()) return checked;
    start = end + 1;
  }
}

std::pair<std::string, std::string> split_parent(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {"", std::string(path)};
  return {std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

std::string_view without_leading_dot_components(std::string_view name) {
  while (name.size() >= 2 && name[0] == '.' && (name[1] == '/' || name[1] == '\\')) {
    name.remove_prefix(2);
  }
  // "././x" has become "x" by now, while "./." has left a single ".", which also stands for the
  // root.
  return name == "." ? std::string_view() : name;
}

Result<std::filesystem::path> resolve_install_path(const std::filesystem::path& root,
                                                   std::string_view relative) {
  const std::string checked = TRY(check_archive_path(relative));
  const std::filesystem::path target = root / checked;
  // The parent of the target, then each folder above it, the root last.
  const std::string joined = target.string();
  // With root "/g" and "a/b/c" the joined path is "/g/a/b/c", the prefix 3 and the ends 2, 4 and
  // 6. Read backwards they give "/g/a/b", "/g/a" and "/g".
  const std::size_t prefix = joined.size() - checked.size();
  // Trailing slashes are cut because lstat on "/g/" would follow a link named "/g" and not report
  // it. Stopping at 1 keeps a root of "/" intact.
  std::size_t root_end = root.string().size();
  while (root_end > 1 && joined[root_end - 1] == '/') --root_end;
  std::vector<std::size_t> ends{root_end};
  for (std::size_t slash = checked.find('/'); slash != std::string::npos;
       slash = checked.find('/', slash + 1)) {
    ends.push_back(prefix + slash);
  }
  for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
    struct stat info {};
    if (::lstat(joined.substr(0, *end).c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      return fail(std::string(LINKED_INSTALL_FOLDER));
    }
  }
  return target;
}

}  // namespace installation
