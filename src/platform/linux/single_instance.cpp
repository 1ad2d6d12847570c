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
#include <utility>

#include "platform/unique_fd.hpp"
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
  LinuxInstanceGuard(UniqueFd lock, UniqueFd listen_socket)
      : lock_(std::move(lock)), listen_socket_(std::move(listen_socket)) {}
  ~LinuxInstanceGuard() override {
    // The process ends with the guard; the thread, and the socket it
    // answers on, are left to it.
    if (listener_.joinable()) listener_.detach();
  }

  void listen(std::function<void()> on_second_launch) override {
    listener_ = std::thread([socket = std::move(listen_socket_), cb = std::move(on_second_launch)] {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      for (;;) {
        const UniqueFd conn(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!conn) {
          if (errno == EINTR) continue;
          return;
        }
        char buf[16] = {};
        const auto n = ::read(conn.get(), buf, sizeof buf);
        if (n == static_cast<ssize_t>(FOCUS_MESSAGE.size()) &&
            std::string_view(buf, n) == FOCUS_MESSAGE && cb)
          cb();
      }
    });
  }

 private:
  UniqueFd lock_;           // holds the lock for as long as the guard lives
  UniqueFd listen_socket_;  // until listen() hands it to the thread
  std::thread listener_;
};

bool tell_running_instance(const std::filesystem::path& folder) {
  socklen_t len = 0;
  const sockaddr_un addr = socket_address(folder, len);
  // The first launch may still be setting up its socket; try for a while.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket) return false;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&addr), len) == 0)
      return ::write(socket.get(), FOCUS_MESSAGE.data(), FOCUS_MESSAGE.size()) ==
             static_cast<ssize_t>(FOCUS_MESSAGE.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace

Result<InstanceClaim> claim_single_instance(const std::filesystem::path& data_folder) {
  std::error_code ec;
  std::filesystem::create_directories(data_folder, ec);
  const auto lock_path = data_folder / ".instance.lock";
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return fail("Could not create local app storage.");
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    (void)lock.close();
    tell_running_instance(data_folder);
    return InstanceClaim{};
  }
  socklen_t len = 0;
  const sockaddr_un addr = socket_address(data_folder, len);
  if (addr.sun_path[0] != '\0') ::unlink(addr.sun_path);  // left by a launcher that crashed
  // On a failure both descriptors close here, and the lock goes with them.
  UniqueFd listen_socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listen_socket ||
      ::bind(listen_socket.get(), reinterpret_cast<const sockaddr*>(&addr), len) != 0 ||
      ::listen(listen_socket.get(), 8) != 0)
    return fail("Could not create local app storage.");
  return InstanceClaim{
      std::make_unique<LinuxInstanceGuard>(std::move(lock), std::move(listen_socket))};
}

}  // namespace platform
