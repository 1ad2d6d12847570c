// The Linux installer: the package is an x86-64 ELF executable that takes the
// running file's place by a rename and then replaces the process image
// (fexecve), so the process id, the arguments and the environment carry
// over. Until the rename nothing the user has is changed; if the exec fails
// the old file is renamed back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fs.hpp"
#include "platform/unique_fd.hpp"
#include "platform/update_installer.hpp"
#include "text/sha256.hpp"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// Magic 7F 45 4C 46, 64-bit class, little-endian, version 1, machine x86-64.
bool is_x86_64_elf(std::string_view bytes) {
  if (bytes.size() < 64) return false;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  return byte(0) == 0x7f && bytes.substr(1, 3) == "ELF" && byte(4) == 2 && byte(5) == 1 &&
         byte(6) == 1 && byte(18) == 62 && byte(19) == 0;
}

std::optional<std::string> read_all(int fd) {
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// The process's own arguments, as the kernel keeps them.
std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

class LinuxUpdateInstaller final : public UpdateInstaller {
 public:
  Result<fs::path> running_executable() override {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return fail("The running executable cannot be read.");
    if (exe.native().ends_with(" (deleted)")) return fail("The running executable was deleted.");
    return exe;
  }

  Status install(const fs::path& target, std::string_view package,
                 const std::function<void()>& before_exit) override {
    if (!is_x86_64_elf(package)) return fail("The package is not an x86-64 executable.");

    std::string folder_template =
        (target.parent_path() / (std::string(UPDATE_FOLDER_PREFIX) + "XXXXXX")).native();
    if (!::mkdtemp(folder_template.data())) return fail("The install folder cannot be made.");
    const fs::path folder = folder_template;
    FileSystem& files = local_file_system();
    const fs::path fresh = folder / target.filename();
    const fs::path previous = folder / "previous";
    const auto give_up = [&](const char* text) -> Status {
      std::error_code ec;
      fs::remove_all(folder, ec);
      return fail(text);
    };
    // Flushed into its parent, as every folder the launcher makes: the old
    // file's name kept in it below must survive a power loss.
    if (!files.flush_folder(target.parent_path()))
      return give_up("The install folder cannot be made.");

    {
      UniqueFd out(
          ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
      if (out.get() < 0) return give_up("The package cannot be created.");
      if (!write_all(out.get(), package) || ::fsync(out.get()) != 0 || !out.close())
        return give_up("The package cannot be written.");
    }
    // What runs is what this descriptor reads, so that is what is checked.
    UniqueFd image(::open(fresh.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (image.get() < 0) return give_up("The package cannot be reopened.");
    const auto written = read_all(image.get());
    if (!written || text::sha256_hex(*written) != text::sha256_hex(package))
      return give_up("The package changed on the disk.");

    struct stat old {};
    if (::stat(target.c_str(), &old) != 0 || ::fchmod(image.get(), old.st_mode & 07777) != 0)
      return give_up("The package cannot take the old file's mode.");
    if (::link(target.c_str(), previous.c_str()) != 0 || !files.flush_folder(folder))
      return give_up("The old file cannot be kept.");
    if (::rename(fresh.c_str(), target.c_str()) != 0)
      return give_up("The package cannot be moved into place.");
    (void)files.flush_folder(target.parent_path());

    if (before_exit) before_exit();
    auto args = own_arguments();
    if (args.empty()) args.push_back(target.native());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::fexecve(image.get(), argv.data(), environ);

    // Still here: the exec failed, so the old file goes back.
    if (::rename(previous.c_str(), target.c_str()) != 0)
      return fail("The package could not be started, and the old file could not be put back.");
    (void)files.flush_folder(target.parent_path());
    return give_up("The package could not be started.");
  }
};

}  // namespace

UpdateInstaller& system_update_installer() {
  static LinuxUpdateInstaller installer;
  return installer;
}

void remove_update_leftovers(const fs::path& executable) {
  std::error_code ec;
  for (fs::directory_iterator it(executable.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const auto name = it->path().filename().native();
    if (name.starts_with(UPDATE_FOLDER_PREFIX) &&
        it->symlink_status(ec).type() == fs::file_type::directory)
      fs::remove_all(it->path(), ec);
    ec.clear();
  }
}

}  // namespace platform
