// The recorder behind file_calls.hpp: the C library's calls that make,
// write, flush, remove and rename entries, each passed on to the library's
// own (found with RTLD_NEXT). It lives in this folder's test program only.
#undef _FORTIFY_SOURCE
#include "file_calls.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <mutex>

#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;

// Guards folder, noted, failing and ending_after. It is not recursive, so code that holds it must
// not make a recorded call itself.
std::mutex mutex;
// Read without the lock, so calls outside a recording cost little. It is initialised at compile
// time, so calls made before the other globals are constructed already find it false.
std::atomic<bool> recording{false};
fs::path folder;
std::vector<test_support::FileCall> noted;
std::function<bool(const test_support::FileCall&)> failing;
std::size_t ending_after = 0;  // 0: never

// Asks the kernel which path the descriptor has now, so a file renamed while open gives its new
// name. A failure gives an empty path, which lies below no recorded folder.
fs::path fd_path(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = ::readlink(link, target, sizeof target);
  // readlink adds no terminating zero, so the length has to come from n.
  return n > 0 ? fs::path(std::string(target, std::size_t(n))) : fs::path();
}

// Follows the rule of the *at calls: an absolute name ignores dir, AT_FDCWD means the working
// directory, and otherwise the name is joined to the folder dir has open. Links in the name are
// not resolved.
fs::path at_path(int dir, const char* name) {
  if (name[0] == '/') return name;
  if (dir == AT_FDCWD) return fs::current_path() / name;
  return fd_path(dir) / name;
}

// Call with the lock held. The added slash keeps /tmp/inner from passing as part of /tmp/in, while
// the folder itself does count.
bool below_folder(const fs::path& path) {
  const std::string text = path.lexically_normal().string();
  return text == folder.string() || text.starts_with(folder.string() + "/");
}

// True when a test makes the call fail (errno is then EIO). The test's
// judgement runs outside the lock, so one that waits (to hold a call until
// the test lets it go) holds up no other thread's calls.
bool injected(const char* call, const fs::path& path) {
  if (!recording.load()) return false;
  std::function<bool(const test_support::FileCall&)> fails;
  {
    std::lock_guard lock(mutex);
    if (!failing || !below_folder(path)) return false;
    // The copy stays valid after the lock is released, even if fail_when or the destructor
    // replaces the original meanwhile.
    fails = failing;
  }
  if (!fails({call, path.lexically_normal(), {}})) return false;
  errno = EIO;
  return true;
}

// The wrappers call this after the real call has succeeded, so the list holds only what took
// effect. Calls from several threads stand in the order in which they take the lock.
void note(const char* call, const fs::path& path, const fs::path& from = {}) {
  if (!recording.load()) return;
  std::lock_guard lock(mutex);
  if (!below_folder(path)) return;
  noted.push_back({call, path.lexically_normal(), from.lexically_normal()});
  // The list grows by one under the lock, so equality cannot skip a count, and 0 never matches
  // because the size is at least 1 here. _exit runs no destructors and flushes no streams, as a
  // kill would not.
  if (noted.size() == ending_after) ::_exit(test_support::ENDED_BY_FILE_CALLS);
}

// RTLD_NEXT searches the libraries after this program, so it finds the C library's function.
// Calling the plain name would come straight back to the wrapper.
template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The caller passes a mode only with these flags, and reading an absent argument is undefined.
// O_TMPFILE shares a bit with O_DIRECTORY, so the whole mask is compared; a mere non-zero test
// would take a plain folder open for one.
mode_t mode_of(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

// A create that a test makes fail opens nothing.
bool create_fails(int flags, const fs::path& path) {
  return (flags & O_CREAT) && injected("create", path);
}

// Goes by the flag, so an O_CREAT open of a file that already exists is noted as a create too. The
// descriptor is handed back for the wrapper to return.
int opened(int fd, int flags, const fs::path& path) {
  if (fd >= 0 && (flags & O_CREAT)) note("create", path);
  return fd;
}

}  // namespace

namespace test_support {

// The state is shared by the whole program, so only one recorder may live at a time: a second
// would clear the first one's list and take over its folder.
FileCalls::FileCalls(const fs::path& root) {
  std::lock_guard lock(mutex);
  // Descriptors give resolved paths, so the folder must be resolved to compare with them; the weak
  // form allows one that does not exist yet.
  folder = fs::weakly_canonical(root);
  noted.clear();
  failing = nullptr;
  ending_after = 0;
  recording = true;
}

FileCalls::~FileCalls() {
  // Switched off before the lock is taken, so new calls pass by at once. The lock then waits for a
  // call that is being noted.
  recording = false;
  std::lock_guard lock(mutex);
  failing = nullptr;
}

// Returns a copy, so the caller can walk it while other threads go on adding calls.
std::vector<FileCall> FileCalls::calls() const {
  std::lock_guard lock(mutex);
  return noted;
}

void FileCalls::fail_when(std::function<bool(const FileCall&)> fails) {
  std::lock_guard lock(mutex);
  failing = std::move(fails);
}

void FileCalls::end_process_after(std::size_t count) {
  std::lock_guard lock(mutex);
  ending_after = count;
}

}  // namespace test_support

extern "C" {

// The pattern for the four opens: read the mode, work out the path, let the test fail a create,
// then make the real call and note it. The library's function is looked up once, on first use.
// Without a mode argument 0 is passed on, which the call ignores.
int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  static const auto next = real<int (*)(const char*, int, ...)>("open");
  const fs::path at = at_path(AT_FDCWD, path);
  if (create_fails(flags, at)) return -1;
  return opened(next(path, flags, mode), flags, at);
}

// Code built for 64-bit file offsets binds to this name instead of open, so its calls would
// otherwise go unseen.
int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  static const auto next = real<int (*)(const char*, int, ...)>("open64");
  const fs::path at = at_path(AT_FDCWD, path);
  if (create_fails(flags, at)) return -1;
  return opened(next(path, flags, mode), flags, at);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  static const auto next = real<int (*)(int, const char*, int, ...)>("openat");
  const fs::path at = at_path(dir, path);
  if (create_fails(flags, at)) return -1;
  return opened(next(dir, path, flags, mode), flags, at);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  static const auto next = real<int (*)(int, const char*, int, ...)>("openat64");
  const fs::path at = at_path(dir, path);
  if (create_fails(flags, at)) return -1;
  return opened(next(dir, path, flags, mode), flags, at);
}

ssize_t write(int fd, const void* bytes, size_t count) {
  static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
  // The standard streams skip the path lookup, so the test program's own output is never noted or
  // made to fail.
  if (!recording.load() || fd <= 2) return next(fd, bytes, count);
  const fs::path at = fd_path(fd);
  if (injected("write", at)) return -1;
  const ssize_t written = next(fd, bytes, count);
  // A short write is noted like a full one; a failed write or one of no bytes is not.
  if (written > 0) note("write", at);
  return written;
}

int fsync(int fd) {
  static const auto next = real<int (*)(int)>("fsync");
  // Outside a recording the lookup is skipped; the empty path does no harm because injected and
  // note then return at once.
  const fs::path at = recording.load() ? fd_path(fd) : fs::path();
  if (injected("fsync", at)) return -1;
  const int flushed = next(fd);
  // A flush that failed promises nothing about the data, so it leaves no entry.
  if (flushed == 0) note("fsync", at);
  return flushed;
}

int fdatasync(int fd) {
  static const auto next = real<int (*)(int)>("fdatasync");
  const fs::path at = recording.load() ? fd_path(fd) : fs::path();
  if (injected("fdatasync", at)) return -1;
  const int flushed = next(fd);
  if (flushed == 0) note("fdatasync", at);
  return flushed;
}

// Flushes the whole file system, yet is noted only when the descriptor's own path lies below the
// folder.
int syncfs(int fd) {
  static const auto next = real<int (*)(int)>("syncfs");
  const fs::path at = recording.load() ? fd_path(fd) : fs::path();
  if (injected("syncfs", at)) return -1;
  const int flushed = next(fd);
  if (flushed == 0) note("syncfs", at);
  return flushed;
}

int mkdir(const char* path, mode_t mode) {
  static const auto next = real<int (*)(const char*, mode_t)>("mkdir");
  const int made = next(path, mode);
  if (made == 0) note("mkdir", at_path(AT_FDCWD, path));
  return made;
}

int mkdirat(int dir, const char* path, mode_t mode) {
  static const auto next = real<int (*)(int, const char*, mode_t)>("mkdirat");
  const int made = next(dir, path, mode);
  if (made == 0) note("mkdir", at_path(dir, path));
  return made;
}

int unlink(const char* path) {
  static const auto next = real<int (*)(const char*)>("unlink");
  const fs::path at = at_path(AT_FDCWD, path);
  const int removed = next(path);
  if (removed == 0) note("unlink", at);
  return removed;
}

int unlinkat(int dir, const char* path, int flags) {
  static const auto next = real<int (*)(int, const char*, int)>("unlinkat");
  const fs::path at = at_path(dir, path);
  const int removed = next(dir, path, flags);
  // This call removes files and folders alike; the flag tells them apart, so a folder is noted
  // under the same word as by rmdir.
  if (removed == 0) note(flags & AT_REMOVEDIR ? "rmdir" : "unlink", at);
  return removed;
}

int rmdir(const char* path) {
  static const auto next = real<int (*)(const char*)>("rmdir");
  const fs::path at = at_path(AT_FDCWD, path);
  const int removed = next(path);
  if (removed == 0) note("rmdir", at);
  return removed;
}

int rename(const char* from, const char* to) {
  static const auto next = real<int (*)(const char*, const char*)>("rename");
  const int moved = next(from, to);
  // The destination decides whether the move is noted: one that takes an entry out of the folder
  // is not.
  if (moved == 0) note("rename", at_path(AT_FDCWD, to), at_path(AT_FDCWD, from));
  return moved;
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  static const auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  const int moved = next(from_dir, from, to_dir, to, flags);
  // Noted under the same word as a plain rename; the flags are passed on but not kept.
  if (moved == 0) note("rename", at_path(to_dir, to), at_path(from_dir, from));
  return moved;
}

}  // extern "C"

namespace {

TEST(FileCalls, NotesTheCallsBelowItsFolderInOrderAndFailsTheChosenOnes) {
  test_support::ScratchFolder scratch;
  // Neither folder exists yet, hence the weak form. The paths must be resolved like the recorder's
  // own, or the relative names below would not match.
  const fs::path in = fs::weakly_canonical(scratch / "in");
  const fs::path out = fs::weakly_canonical(scratch / "out");
  fs::create_directories(out);
  test_support::FileCalls recorder(in);
  ASSERT_EQ(::mkdir(in.c_str(), 0755), 0);
  const int made = ::open((in / "a").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(made, 0);
  EXPECT_EQ(::write(made, "x", 1), 1);
  EXPECT_EQ(::fsync(made), 0);
  ::close(made);
  // The same kinds of call outside the folder, which must leave no trace in the list.
  const int elsewhere = ::open((out / "b").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(elsewhere, 0);
  EXPECT_EQ(::write(elsewhere, "y", 1), 1);
  ::close(elsewhere);
  EXPECT_EQ(::rename((in / "a").c_str(), (in / "c").c_str()), 0);
  EXPECT_EQ(::unlink((in / "c").c_str()), 0);

  std::vector<std::string> seen;
  for (const auto& call : recorder.calls()) {
    // The folder relative to itself is ".", which gives the "mkdir ." below.
    seen.push_back(call.call + " " + call.path.lexically_relative(in).string());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"mkdir .", "create a", "write a", "fsync a", "rename c",
                                            "unlink c"}));

  recorder.fail_when([](const test_support::FileCall& call) { return call.call == "create"; });
  // Cleared so that the EIO found afterwards can only come from this open.
  errno = 0;
  EXPECT_LT(::open((in / "d").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644), 0);
  EXPECT_EQ(errno, EIO);
  // The failed create never reached the library, so no file was left behind.
  EXPECT_FALSE(fs::exists(in / "d"));
}

}  // namespace
