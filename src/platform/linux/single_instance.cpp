#include "platform/single_instance.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "text/sha256.hpp"

namespace platform {

namespace {

constexpr std::string_view FOCUS_MESSAGE = "focus";

// The socket lives in the data folder; a folder whose path is too long for
// a socket address uses an abstract name made from the folder's path.
sockaddr_un socket_address(const std::filesystem::path& folder, socklen_t& length) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string file = (folder / ".instance.sock").string();
  if (file.size() < sizeof(addr.sun_path)) {
    std::memcpy(addr.sun_path, file.c_str(), file.size() + 1);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + file.size() + 1);
  } else {
    const std::string name = "dorvo-testers-" + runtime::sha256_hex(folder.string());
    addr.sun_path[0] = '\0';
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  }
  return addr;
}

class LinuxInstanceGuard : public InstanceGuard {
 public:
  LinuxInstanceGuard(int lock_fd, int listen_fd) : lock_fd_(lock_fd), listen_fd_(listen_fd) {}
  ~LinuxInstanceGuard() override {
    // The process ends with the guard; the thread is left to it.
    if (listener_.joinable()) listener_.detach();
  }

  void listen(std::function<void()> on_second_launch) override {
    listener_ = std::thread([fd = listen_fd_, cb = std::move(on_second_launch)] {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      for (;;) {
        int conn = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) {
          if (errno == EINTR) continue;
          return;
        }
        char buf[16] = {};
        const auto n = ::read(conn, buf, sizeof buf);
        ::close(conn);
        if (n == static_cast<ssize_t>(FOCUS_MESSAGE.size()) &&
            std::string_view(buf, n) == FOCUS_MESSAGE && cb)
          cb();
      }
    });
  }

 private:
  int lock_fd_;
  int listen_fd_;
  std::thread listener_;
};

bool tell_running_instance(const std::filesystem::path& folder) {
  socklen_t len = 0;
  const sockaddr_un addr = socket_address(folder, len);
  // The first launch may still be setting up its socket; try for a while.
  for (int attempt = 0; attempt < 50; ++attempt) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
      const bool sent = ::write(fd, FOCUS_MESSAGE.data(), FOCUS_MESSAGE.size()) ==
                        static_cast<ssize_t>(FOCUS_MESSAGE.size());
      ::close(fd);
      return sent;
    }
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace

Result<InstanceClaim> claim_single_instance(const std::filesystem::path& data_folder) {
  std::error_code ec;
  std::filesystem::create_directories(data_folder, ec);
  const auto lock_path = data_folder / ".instance.lock";
  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return fail("Could not create local app storage.");
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_fd);
    tell_running_instance(data_folder);
    return InstanceClaim{};
  }
  socklen_t len = 0;
  const sockaddr_un addr = socket_address(data_folder, len);
  if (addr.sun_path[0] != '\0') ::unlink(addr.sun_path);  // left by a launcher that crashed
  int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd < 0 || ::bind(listen_fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0 ||
      ::listen(listen_fd, 8) != 0)
    return fail("Could not create local app storage.");
  return InstanceClaim{std::make_unique<LinuxInstanceGuard>(lock_fd, listen_fd)};
}

}  // namespace platform
