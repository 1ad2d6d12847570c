/*
 * Lets the user pick an image and returns it as a data URL. The dialog yields a path, and the
 * blocking pool then reads and checks that file: byte size, format, then dimensions from its
 * header. The first check that fails decides the text the user sees. Two commands share this path
 * and differ only in the wording of their dialog.
 */
#include "hub/community_image.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "commands/ask_local_path.hpp"
#include "commands/command_registry.hpp"
#include "commands/command_tasks.hpp"
#include "hub/registration.hpp"
#include "platform/unique_fd.hpp"
#include "text/base64.hpp"
#include "text/image_header.hpp"

namespace hub {
namespace {

// At most `limit` bytes of a regular file; none when it cannot be opened or
// read. O_NONBLOCK keeps a FIFO from holding the open until a writer comes.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file) return std::nullopt;
  struct stat info {};
  // The type is asked of the open descriptor, not of the path, so the file tested is the very file
  // read below even if the path changes meanwhile.
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string bytes(limit, '\0');
  std::size_t done = 0;
  // A read may return fewer bytes than asked, so it repeats until the limit or the end of the
  // file.
  while (done < limit) {
    const ssize_t n = ::read(file.get(), bytes.data() + done, limit - done);
    // An interrupted read has transferred nothing and is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Drops the unused zero bytes when the file was shorter than the limit.
  bytes.resize(done);
  return bytes;
}

}  // namespace

Result<std::string> load_community_image(const std::filesystem::path& path) {
  // The one extra byte tells a full-size file from a larger one: 1,048,576 bytes pass, while
  // anything longer comes back as 1,048,577 and is refused.
  const auto bytes = read_regular_file(path, MAX_COMMUNITY_IMAGE_BYTES + 1);
  if (!bytes) return fail(std::string(IMAGE_UNAVAILABLE));
  // An empty file gets the same text as an oversized one.
  if (bytes->empty() || bytes->size() > MAX_COMMUNITY_IMAGE_BYTES)
    return fail(std::string(IMAGE_TOO_LARGE));
  const auto format = text::image_format(*bytes);
  if (!format) return fail(std::string(IMAGE_FORMAT_REFUSED));
  const auto size = text::read_image_size(*format, *bytes);
  if (!size) return fail(std::string(IMAGE_UNDECODABLE));
  // The product is taken in 64 bits, since 65,536 x 65,536 would wrap to 0 in 32. An image of 4000
  // x 4000 is exactly at the limit and passes; 4001 x 4000 does not.
  if (size->width == 0 || size->height == 0 ||
      std::uint64_t{size->width} * size->height > MAX_COMMUNITY_IMAGE_PIXELS)
    return fail(std::string(IMAGE_TOO_MANY_PIXELS));
  // The media type follows the format found in the bytes, not the file's extension.
  return "data:image/" + std::string(text::media_subtype(*format)) + ";base64," +
         text::base64(*bytes);
}

Result<std::optional<std::string>> choose_community_image(commands::Application& app,
                                                          const ImagePicker& picker) {
  platform::DialogOptions options;
  options.title = std::string(picker.title);
  options.filters.push_back({std::string(picker.filter_name), {"png", "jpg", "jpeg", "webp"}});
  const auto chosen = TRY(
      commands::ask_local_path(app, platform::DialogKind::open_file, options, CHOOSE_LOCAL_IMAGE));
  // A dismissed dialog is a success holding no image, which keeps it apart from a failure.
  if (!chosen) return std::optional<std::string>();
  // The path is copied into the job, which runs on another thread.
  auto image = TRY(commands::run_blocking<std::string>(
      [path = *chosen] { return load_community_image(path); }, IMAGE_INTERRUPTED));
  return std::optional<std::string>(std::move(image));
}

void register_community_image(runtime::Registry& registry) {
  registry.add<commands::Commands>(
      commands::async_command("choose_creator_image", commands::params(commands::application),
                              [](commands::Application& app) {
                                return choose_community_image(app, CREATOR_IMAGE_PICKER);
                              }));
  registry.add<commands::Commands>(
      commands::async_command("choose_profile_avatar", commands::params(commands::application),
                              [](commands::Application& app) {
                                return choose_community_image(app, PROFILE_AVATAR_PICKER);
                              }));
}

}  // namespace hub
