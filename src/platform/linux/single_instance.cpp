#include "platform/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    const std::string name = "dorvo-testers-" + text::sha256_hex(folder.string());
    addr.sun_path[0] = '\0';
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  }
  return addr;
}

// A caller has this long to send its message once connected; one that
// sends nothing never holds up the launches after it.
constexpr int MESSAGE_DEADLINE_MS = 2000;
// Callers waiting for their message at once; past this the oldest goes.
constexpr std::size_t MAX_WAITING_CALLERS = 16;

// A connected caller whose message is still coming.
struct Caller {
  UniqueFd fd;
  std::chrono::steady_clock::time_point deadline;
  std::string message;
};

// Reads what the caller sent so far; true when it is done with: its
// message is whole (and answered), is no message, or the caller closed.
bool read_from(Caller& caller, const std::function<void()>& on_focus) {
  char buf[16];
  for (;;) {
    const ssize_t n = ::read(caller.fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (n <= 0) return true;
    caller.message.append(buf, static_cast<std::size_t>(n));
    if (caller.message == FOCUS_MESSAGE) {
      if (on_focus) on_focus();
      return true;
    }
    if (!FOCUS_MESSAGE.starts_with(caller.message)) return true;
  }
}

// Answers callers until the socket fails: each one waits at most its
// deadline, side by side with the others.
void answer_callers(const UniqueFd& socket, const std::function<void()>& on_focus) {
  std::vector<Caller> callers;
  std::vector<pollfd> polled;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(callers, [&](const Caller& c) { return c.deadline <= now; });
    int timeout = -1;
    for (const auto& c : callers) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - now).count() + 1;
      if (timeout < 0 || left < timeout) timeout = static_cast<int>(left);
    }
    polled.assign(1, pollfd{socket.get(), POLLIN, 0});
    for (const auto& c : callers) polled.push_back(pollfd{c.fd.get(), POLLIN, 0});
    if (::poll(polled.data(), polled.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Callers first: the indices of `polled` follow `callers` until it changes.
    std::vector<bool> done(callers.size(), false);
    for (std::size_t i = 0; i < callers.size(); ++i)
      if (polled[i + 1].revents != 0) done[i] = read_from(callers[i], on_focus);
    for (std::size_t i = callers.size(); i-- > 0;)
      if (done[i]) callers.erase(callers.begin() + static_cast<std::ptrdiff_t>(i));
    if (polled[0].revents & (POLLERR | POLLNVAL)) return;
    if (!(polled[0].revents & POLLIN)) continue;
    UniqueFd conn(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!conn) continue;  // gone again, or out of descriptors for now
    if (callers.size() >= MAX_WAITING_CALLERS) callers.erase(callers.begin());
    callers.push_back(
        Caller{std::move(conn),
               std::chrono::steady_clock::now() + std::chrono::milliseconds(MESSAGE_DEADLINE_MS),
               {}});
  }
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
      // The root of the listener: what throws while it answers (a caller's
      // message, the focus it asks for) drops the callers waiting then,
      // and it listens on.
      for (;;) {
        try {
          answer_callers(socket, cb);
          return;
        } catch (...) {
        }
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

bool hand_over_to_running_instance(const std::filesystem::path& data_folder) {
  return tell_running_instance(data_folder);
}

Result<InstanceClaim> claim_single_instance(const std::filesystem::path& data_folder,
                                            FileSystem& files) {
  if (!files.create_folders(data_folder)) return fail("Could not create local app storage.");
  const auto lock_path = data_folder / ".instance.lock";
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return fail("Could not create local app storage.");
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    (void)lock.close();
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
